// Pointer events at frames: the scripted input of tests and the contents of replay files.
//
// Replay file (text, one entry per line, '#' starts a comment; see docs/input.md):
//   magnethop-input 1
//   screen <width> <height>
//   <frame> down <x> <y>
//   <frame> up <x> <y>
//   <frame> move <x> <y> <dx> <dy>
//   <frame> back
//   <frame> focus-lost
//   end <frames>
// Frames count the pointer polls since the input was installed (the first frame is 0);
// positions are pixels with the origin at the bottom-left.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/Math.h"

namespace eng::input {

/// Down, Up and Move are the pointer's. Back (the Escape key, a phone's back button) and
/// FocusLost (the window stopped receiving input) travel in the same stream, so that a replay
/// repeats the pauses they cause at the same frames; they leave the pointer as it is.
enum class PointerEventType { Down, Up, Move, Back, FocusLost };

struct PointerEvent {
    PointerEventType type = PointerEventType::Move;
    Vec2 position{0.0f};  ///< pixels, origin bottom-left (pointer events only)
    Vec2 delta{0.0f};     ///< pixels moved (Move only)
    bool operator==(const PointerEvent&) const = default;
};

struct TimedPointerEvent {
    int64_t frame = 0;
    PointerEvent event;
    bool operator==(const TimedPointerEvent&) const = default;
};

class InputScript {
  public:
    /// Adds an event; events keep their order within a frame.
    void Add(int64_t frame, const PointerEvent& e);
    void Down(int64_t frame, Vec2 position);
    void Up(int64_t frame, Vec2 position);
    /// A move to `position`; its delta is taken from the position of the previous event.
    void MoveTo(int64_t frame, Vec2 position);
    /// Press at `frame`, release `holdFrames` later at the same place (0: same frame).
    void Tap(int64_t frame, Vec2 position, int holdFrames = 1);
    /// The back key (Escape) pressed at `frame`.
    void Back(int64_t frame);
    /// The window lost the input focus at `frame`.
    void FocusLost(int64_t frame);

    /// Events sorted by frame (stable).
    const std::vector<TimedPointerEvent>& events() const;
    bool empty() const { return events_.empty(); }
    /// Frames the recording covered (0 when unknown); playback may run past it.
    int64_t length = 0;
    int screenWidth = 1080;
    int screenHeight = 1920;

    /// The same input on a screen of width x height pixels: every position and motion scaled
    /// by the ratio of the sizes, so a tap lands on the same spot of the picture.
    InputScript ScaledTo(int width, int height) const;

    std::string ToText() const;
    /// Parses the replay format; on failure returns false with "line N: what" in `error`.
    bool FromText(const std::string& text, std::string& error);
    bool Save(const std::string& path, std::string& error) const;
    bool Load(const std::string& path, std::string& error);

  private:
    mutable std::vector<TimedPointerEvent> events_;
    mutable bool sorted_ = true;
};

}  // namespace eng::input
