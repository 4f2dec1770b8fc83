// FrameTimes: the CPU time of each frame of a run, for the report's `worstFrameMs` and
// `medianFrameMs`: a hitch shows as a worst frame far above the median. CPU time of this
// thread, so a machine busy with other work does not make a frame look slow; the clock is
// read outside the frame's wall-clock window, so `wallMs` does not pay for it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace app {

class FrameTimes {
  public:
    FrameTimes();
    /// Around each frame. `excludedSeconds` is time inside the frame that is not the frame's
    /// own (a scene load), taken off its figure.
    void Begin();
    void End(double excludedSeconds);

    struct Summary {
        double worstMs = 0.0;
        double medianMs = 0.0;
        int64_t worstFrame = -1;  ///< index of the worst frame among those summarised
        int64_t frames = 0;
    };
    /// The frames since the last Mark (or the start); Mark starts a new span (an attempt).
    Summary Span() const;
    void Mark();
    /// Every frame so far.
    Summary All() const;
    /// Every frame as text, a line each: attempt (from 0), frame within it, milliseconds.
    std::string Lines() const;

  private:
    static Summary Of(const std::vector<float>& ms, size_t from);
    std::vector<float> ms_;
    std::vector<size_t> spanStarts_{0};
    size_t spanStart_ = 0;
    int64_t begin_ = 0;  // nanoseconds of thread CPU time at Begin
};

}  // namespace app
