// AdaptiveQuality: keeps frames on time by trading the scene's detail for speed. It is fed the
// time between frames and steps along a ladder of qualities (full size with multisampling down
// to half size without it and a small shadow map): down when frames run long, back up once they
// have kept time for a while. A step up that makes frames late again is taken back, and the
// next attempt waits twice as long, so the quality settles instead of swinging.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "render/RenderQuality.h"

namespace eng::render {

class AdaptiveQuality {
  public:
    /// The qualities tried, best first.
    static const std::vector<RenderQuality>& Ladder();

    /// One frame took `frameMs` (from its start to the next frame's start) against a budget of
    /// `targetMs`. True when the quality changed.
    bool Feed(double frameMs, double targetMs);

    /// 0 is the best quality; Ladder().size() - 1 the lightest.
    int level() const { return level_; }
    void SetLevel(int level);
    RenderQuality quality() const { return Ladder()[static_cast<size_t>(level_)]; }
    /// Frames that must keep time before a step up is tried (doubles after a failed try).
    int64_t upAfterFrames() const { return upAfter_; }

    /// A frame longer than this is a stall (a level loading, a hidden tab), not a measure of
    /// drawing: it starts the measure afresh. From the third such frame in a row they are what
    /// this device draws at, and count.
    static constexpr double kStallMs = 400.0;
    static constexpr int kStallRun = 3;
    /// A decision needs at least this many frames and this much time since the last one.
    static constexpr int kMinFrames = 3;
    static constexpr double kMinWindowMs = 400.0;

  private:
    void Change(int to, bool up);

    int level_ = 0;
    std::vector<double> window_;
    double windowMs_ = 0.0;
    int64_t frame_ = 0;
    int64_t onTimeFrames_ = 0;
    int64_t upAfter_ = 180;
    int64_t lastUpFrame_ = -1;
    int longFrames_ = 0;
};

}  // namespace eng::render
