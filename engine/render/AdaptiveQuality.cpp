#include "render/AdaptiveQuality.h"

#include <algorithm>

namespace eng::render {
namespace {

/// Frames later than the budget by this factor (median of a window) are running long.
constexpr double kLate = 1.2;
/// ... and by this factor, so long that one step cannot be enough.
constexpr double kVeryLate = 1.8;
/// Frames within this factor of the budget are keeping time.
constexpr double kOnTime = 1.08;
/// A step down this soon after a step up takes the step up back.
constexpr int64_t kFailedUpFrames = 120;
constexpr int64_t kLongestUpWait = 60 * 60;

}  // namespace

const std::vector<RenderQuality>& AdaptiveQuality::Ladder() {
    static const std::vector<RenderQuality> ladder = {
        {1.00f, 4, 2048}, {1.00f, 2, 2048}, {0.85f, 1, 1024}, {0.70f, 1, 1024},
        {0.60f, 1, 512},  {0.50f, 1, 512},  {0.50f, 1, 0},
    };
    return ladder;
}

void AdaptiveQuality::SetLevel(int level) {
    level_ = std::clamp(level, 0, static_cast<int>(Ladder().size()) - 1);
    window_.clear();
    windowMs_ = 0.0;
    onTimeFrames_ = 0;
}

void AdaptiveQuality::Change(int to, bool up) {
    const int from = level_;
    SetLevel(to);
    if (level_ == from) return;
    if (up) {
        lastUpFrame_ = frame_;
    } else if (lastUpFrame_ >= 0 && frame_ - lastUpFrame_ <= kFailedUpFrames) {
        upAfter_ = std::min(upAfter_ * 2, kLongestUpWait);
        lastUpFrame_ = -1;
    }
}

bool AdaptiveQuality::Feed(double frameMs, double targetMs) {
    ++frame_;
    if (frameMs <= 0.0 || targetMs <= 0.0) return false;
    if (frameMs <= kStallMs) {
        longFrames_ = 0;
    } else if (++longFrames_ < kStallRun) {
        window_.clear();
        windowMs_ = 0.0;
        return false;
    }
    window_.push_back(frameMs);
    windowMs_ += frameMs;
    if (static_cast<int>(window_.size()) < kMinFrames || windowMs_ < kMinWindowMs) return false;

    // The median: a lone long frame (a garbage collection, a level's first draw) decides nothing.
    std::nth_element(window_.begin(), window_.begin() + window_.size() / 2, window_.end());
    const double median = window_[window_.size() / 2];
    const int frames = static_cast<int>(window_.size());
    window_.clear();
    windowMs_ = 0.0;
    const int lightest = static_cast<int>(Ladder().size()) - 1;
    if (median > targetMs * kLate) {
        onTimeFrames_ = 0;
        if (level_ == lightest) return false;
        Change(level_ + (median > targetMs * kVeryLate ? 2 : 1), false);
        return true;
    }
    if (median <= targetMs * kOnTime) {
        onTimeFrames_ += frames;
        if (level_ > 0 && onTimeFrames_ >= upAfter_) {
            Change(level_ - 1, true);
            return true;
        }
    } else {
        onTimeFrames_ = 0;
    }
    return false;
}

}  // namespace eng::render
