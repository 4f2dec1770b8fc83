/*
 * Measures the CPU time of frames between Begin and End, keeps one entry a frame in milliseconds,
 * and sums them up as a median and a worst frame. Mark starts a new span at the next frame
 * recorded; Span covers the latest one, All the whole run.
 */
#include "app/FrameTimes.h"

#include <time.h>

#include <algorithm>

#include <fmt/format.h>

namespace app {

namespace {
// Time of the calling thread alone, so sleeping or waiting adds nothing; Begin and End must run on
// the same thread.
int64_t ThreadCpuNanoseconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec;
}
}  // namespace

FrameTimes::FrameTimes() {
    // A level's attempts take a few thousand frames: grown rarely, never in every frame.
    ms_.reserve(1 << 14);
}

void FrameTimes::Begin() {
    begin_ = ThreadCpuNanoseconds();
}

// Excluded time is taken off, never below zero: 5 ms measured with 0.002 s excluded is kept as 3
// ms.
void FrameTimes::End(double excludedSeconds) {
    const double ms = static_cast<double>(ThreadCpuNanoseconds() - begin_) * 1e-6 -
                      excludedSeconds * 1000.0;
    ms_.push_back(static_cast<float>(std::max(0.0, ms)));
}

FrameTimes::Summary FrameTimes::Of(const std::vector<float>& ms, size_t from) {
    Summary s;
    if (from >= ms.size()) return s;
    s.frames = static_cast<int64_t>(ms.size() - from);
    auto worst = std::max_element(ms.begin() + static_cast<long>(from), ms.end());
    s.worstMs = *worst;
    s.worstFrame = worst - (ms.begin() + static_cast<long>(from));
    // A copy, because nth_element reorders what it works on and the recorded order must stay.
    std::vector<float> sorted(ms.begin() + static_cast<long>(from), ms.end());
    const size_t mid = sorted.size() / 2;
    std::nth_element(sorted.begin(), sorted.begin() + static_cast<long>(mid), sorted.end());
    s.medianMs = sorted[mid];
    if (sorted.size() % 2 == 0) {
        // The mean of the two middle frames, the lower being the largest of the lower half.
        const float lower = *std::max_element(sorted.begin(), sorted.begin() + static_cast<long>(mid));
        s.medianMs = (s.medianMs + lower) / 2.0;
    }
    return s;
}

FrameTimes::Summary FrameTimes::Span() const {
    return Of(ms_, spanStart_);
}

void FrameTimes::Mark() {
    spanStart_ = ms_.size();
    spanStarts_.push_back(spanStart_);
}

std::string FrameTimes::Lines() const {
    std::string out;
    size_t span = 0;
    for (size_t i = 0; i < ms_.size(); ++i) {
        while (span + 1 < spanStarts_.size() && spanStarts_[span + 1] <= i) ++span;
        // Frames are numbered within their span: with spans starting at 0 and 3, entry 4 is
        // written as "1 1".
        out += fmt::format("{} {} {:.4f}\n", span, i - spanStarts_[span], ms_[i]);
    }
    return out;
}

FrameTimes::Summary FrameTimes::All() const {
    return Of(ms_, 0);
}

}  // namespace app
