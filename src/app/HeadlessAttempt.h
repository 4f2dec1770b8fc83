// One headless level attempt driven frame by frame, started exactly as `magnethop --headless
// --level N` starts it (the same services, scene, seed and frame step), so that what a tool
// finds here a replay file plays back identically. The level tools fork a started attempt to
// try many tap patterns from the same state.
#pragma once

#include <cstdint>
#include <memory>

#include "app/Application.h"
#include "app/AttemptWatch.h"
#include "app/Session.h"
#include "platform/InputScript.h"

namespace eng {
class Engine;
}

namespace app {

class HeadlessAttempt {
public:
    /// Makes the engine and its services for a headless run of `options` (headless is forced;
    /// a level counter of -1 plays the first level).
    explicit HeadlessAttempt(const Options& options);
    /// As `magnethop --headless --replay` starts: the replay's level, stored progress, seed,
    /// frame step and screen; Start, then Play(replay.input) plays it.
    HeadlessAttempt(const Options& options, const Replay& replay);
    ~HeadlessAttempt();
    HeadlessAttempt(const HeadlessAttempt&) = delete;
    HeadlessAttempt& operator=(const HeadlessAttempt&) = delete;

    /// Runs frames until "Main" is up; false when it is not up within `maxFrames`.
    bool Start(int64_t maxFrames = 600);
    /// The pointer plays `script` from the next frame on (its frame 0), as a replay would.
    void Play(const eng::input::InputScript& script);
    /// One frame at the fixed frame step.
    void Frame();

    /// Frames run since "Main" came up (the frame of a tap in a script started then).
    int64_t frame() const { return frame_; }
    float frameDelta() const { return options_.frameDelta; }
    const AttemptWatch& watch() const { return watch_; }
    const Options& options() const { return options_; }

private:
    void Open(int failedLevel, int lastLevel);

    Options options_;
    std::unique_ptr<eng::Engine> engine_;
    AttemptWatch watch_;
    int64_t frame_ = 0;
};

/// Taps at these frames (counted from the start of "Main"), pressed for one frame each at the
/// centre of a screen of the given size: the script `--taps` makes, but by frame.
eng::input::InputScript TapFrameScript(const std::vector<int64_t>& frames, int width, int height);

}  // namespace app
