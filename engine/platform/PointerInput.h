// PointerInput: the engine's pointer, polled once per frame in the PollInput slot.
//
// Live events (mouse, touch: pushed by the window layer) are queued and applied at the next poll;
// a script or replay, when set, supplies the events instead and live events are ignored. Every
// applied event can be recorded into a replay. The first touch acts as mouse button 0.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "core/Engine.h"
#include "platform/InputScript.h"

namespace eng::input {

enum class CursorLockMode { None, Locked };

class PointerInput : public Subsystem {
  public:
    /// Scale of the motion axes: axis value per pixel moved.
    float axisSensitivity = 0.1f;

    /// Room for the events of a busy frame: polling in play allocates nothing.
    PointerInput() {
        queue_.reserve(64);
        applied_.reserve(64);
    }

    /// The installed pointer of the current engine, added on first use.
    static PointerInput& Get();

    // Live sources (the window layer). Positions in pixels, origin bottom-left.
    void PushMouseDown(Vec2 position);
    void PushMouseUp(Vec2 position);
    void PushMouseMove(Vec2 position, Vec2 delta);
    void PushTouchDown(int64_t fingerId, Vec2 position);
    void PushTouchMove(int64_t fingerId, Vec2 position, Vec2 delta);
    void PushTouchUp(int64_t fingerId, Vec2 position);
    /// The Escape key or a phone's back button.
    void PushBack();
    /// The window lost the input focus (another window, the phone's home screen).
    void PushFocusLost();

    /// Drives the pointer from a script (frames counted from the next poll as frame 0 when
    /// `fromNow`, else from the first poll); live events are ignored while it plays.
    void Play(InputScript script, bool fromNow = false);
    void StopPlaying();
    /// Forgets the pointer's state (button, position, queued events), as at start-up; the
    /// frame count goes on. Between the attempts of one run.
    void ResetState();
    bool playing() const { return script_.has_value(); }
    /// True when no script plays or the playing script has no events left to apply.
    bool playbackFinished() const { return !script_ || scriptNext_ >= script_->events().size(); }
    /// Records every applied event from the next poll on.
    void StartRecording(int screenWidth, int screenHeight);
    /// The recording so far (its length is the number of polls recorded).
    const InputScript& recording() const { return recording_; }
    bool recordingActive() const { return recordingActive_; }

    // State of the current frame, as the game sees it: a press claimed by the UI is not here.
    bool buttonDown() const { return down_ && !claimed_; }
    bool buttonUp() const { return up_ && !claimed_; }
    bool buttonHeld() const { return held_ && !claimed_; }
    /// The latest press belongs to a UI element (called in the frame it went down): the game
    /// sees neither the press nor its release. The next press is the game's again.
    void ClaimPress() { claimed_ = true; }
    bool pressClaimed() const { return claimed_; }
    /// A new scene starts clean: events queued while the old one was on screen are dropped,
    /// and a press held across the load is claimed, so its release is not the new scene's.
    void SceneUnloading(Scene& scene) override;
    Vec2 position() const { return position_; }
    Vec2 frameDelta() const { return frameDelta_; }
    /// The back key was pressed this frame.
    bool backPressed() const { return back_; }
    /// The window lost the focus this frame.
    bool focusLost() const { return focusLost_; }
    /// Polls so far; the frame number of the next poll.
    int64_t frame() const { return frame_; }
    /// The events applied at the last poll, in order.
    const std::vector<PointerEvent>& lastEvents() const { return applied_; }

    void SetCursorVisible(bool visible);
    bool cursorVisible() const { return cursorVisible_; }
    void SetCursorLockState(CursorLockMode mode);
    CursorLockMode cursorLockState() const { return lockMode_; }

    void PollInput() override;
    /// Polls outside the frame loop (tests).
    void Poll() { PollInput(); }

  private:
    void Apply(const PointerEvent& e);
    void Queue(const PointerEvent& e);

    std::vector<PointerEvent> queue_;
    std::vector<PointerEvent> applied_;
    std::optional<InputScript> script_;
    size_t scriptNext_ = 0;
    int64_t scriptStart_ = 0;
    InputScript recording_;
    bool recordingActive_ = false;
    int64_t recordingStart_ = 0;

    bool down_ = false, up_ = false, held_ = false, claimed_ = false;
    bool back_ = false, focusLost_ = false;
    Vec2 position_{0.0f};
    Vec2 frameDelta_{0.0f};
    int64_t frame_ = 0;
    std::optional<int64_t> primaryFinger_;

    bool cursorVisible_ = true;
    CursorLockMode lockMode_ = CursorLockMode::None;
};

}  // namespace eng::input
