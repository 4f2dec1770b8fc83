// The polled pointer: live, scripted and recorded events applied once per frame.
#include "platform/PointerInput.h"

#include <SDL.h>

namespace eng::input {

// Turns live pushes or a script into one pointer state per frame. Pushes pass through Queue, which
// drops them while a script is set. PollInput clears the last frame's flags and motion, then hands
// the queued events, or the script's events for this frame, to Apply, which updates the state and
// copies each event to the recording. The frame_ counter is the common clock, and scripts and
// recordings keep their own start on it. Presses, releases and motion last one poll, while held_,
// claimed_ and position_ carry over.
PointerInput& PointerInput::Get() {
    Engine& engine = Engine::Current();
    if (auto* p = engine.Get<PointerInput>()) return *p;
    return engine.AddSubsystem<PointerInput>();
}

void PointerInput::Queue(const PointerEvent& e) {
    if (!script_) queue_.push_back(e);
}

void PointerInput::PushMouseDown(Vec2 position) {
    Queue({PointerEventType::Down, position, Vec2(0.0f)});
}

void PointerInput::PushMouseUp(Vec2 position) {
    Queue({PointerEventType::Up, position, Vec2(0.0f)});
}

void PointerInput::PushMouseMove(Vec2 position, Vec2 delta) {
    Queue({PointerEventType::Move, position, delta});
}

void PointerInput::PushTouchDown(int64_t fingerId, Vec2 position) {
    if (primaryFinger_) return;  // only the first finger acts as the button
    primaryFinger_ = fingerId;
    // A touch starts where the finger lands: move there first so the pointer does not report
    // a jump from the last touch as motion of this one.
    Queue({PointerEventType::Move, position, Vec2(0.0f)});
    PushMouseDown(position);
}

void PointerInput::PushTouchMove(int64_t fingerId, Vec2 position, Vec2 delta) {
    if (primaryFinger_ != fingerId) return;
    PushMouseMove(position, delta);
}

// Lifting the primary finger frees the slot for the next finger to land; one already resting on
// the screen does not take over.
void PointerInput::PushTouchUp(int64_t fingerId, Vec2 position) {
    if (primaryFinger_ != fingerId) return;
    primaryFinger_.reset();
    PushMouseUp(position);
}

void PointerInput::PushBack() {
    Queue({PointerEventType::Back, Vec2(0.0f), Vec2(0.0f)});
}

void PointerInput::PushFocusLost() {
    Queue({PointerEventType::FocusLost, Vec2(0.0f), Vec2(0.0f)});
}

void PointerInput::Play(InputScript script, bool fromNow) {
    script_ = std::move(script);
    scriptNext_ = 0;
    // frame_ is the number of the next poll: started with fromNow at 120, an event at frame 5 is
    // applied in poll 125.
    scriptStart_ = fromNow ? frame_ : 0;
    // Otherwise events pushed before the script would surface at the first live poll after
    // StopPlaying.
    queue_.clear();
}

void PointerInput::StopPlaying() {
    script_.reset();
}

void PointerInput::StartRecording(int screenWidth, int screenHeight) {
    recording_ = InputScript();
    recording_.screenWidth = screenWidth;
    recording_.screenHeight = screenHeight;
    recordingActive_ = true;
    recordingStart_ = frame_;
}

void PointerInput::Apply(const PointerEvent& e) {
    switch (e.type) {
        case PointerEventType::Down:
            // A second Down while held only moves the pointer, so it neither reports a new press
            // nor lifts a claim.
            if (!held_) {
                down_ = true;
                held_ = true;
                claimed_ = false;
            }
            position_ = e.position;
            break;
        case PointerEventType::Up:
            // An Up without a press reports no release. Down and Up in one poll leave both flags
            // set and held_ false.
            if (held_) {
                up_ = true;
                held_ = false;
            }
            position_ = e.position;
            break;
        case PointerEventType::Move:
            position_ = e.position;
            frameDelta_ += e.delta;
            break;
        case PointerEventType::Back:
            back_ = true;
            break;
        case PointerEventType::FocusLost:
            focusLost_ = true;
            break;
    }
    applied_.push_back(e);
    if (recordingActive_) recording_.Add(frame_ - recordingStart_, e);
}

void PointerInput::PollInput() {
    down_ = up_ = back_ = focusLost_ = false;
    frameDelta_ = Vec2(0.0f);
    applied_.clear();
    if (script_) {
        const auto& events = script_->events();
        // Events before this frame are skipped, not caught up: a script started at frame 120
        // without fromNow loses its entries for frames 0 to 119.
        const int64_t local = frame_ - scriptStart_;
        while (scriptNext_ < events.size() && events[scriptNext_].frame < local) ++scriptNext_;
        while (scriptNext_ < events.size() && events[scriptNext_].frame == local)
            Apply(events[scriptNext_++].event);
    } else {
        for (const PointerEvent& e : queue_) Apply(e);
        queue_.clear();
    }
    ++frame_;
    // Taken after the increment, so one recorded poll gives length 1.
    if (recordingActive_) recording_.length = frame_ - recordingStart_;
}

void PointerInput::SceneUnloading(Scene&) {
    queue_.clear();
    if (held_) claimed_ = true;
}

void PointerInput::SetCursorVisible(bool visible) {
    cursorVisible_ = visible;
    if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE);
}

void PointerInput::SetCursorLockState(CursorLockMode mode) {
    lockMode_ = mode;
    if (SDL_WasInit(SDL_INIT_VIDEO))
        SDL_SetRelativeMouseMode(mode == CursorLockMode::Locked ? SDL_TRUE : SDL_FALSE);
}

}  // namespace eng::input
