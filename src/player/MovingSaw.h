// MovingSaw: a hazard part that waits, slides 5.62 units down its local Y axis in 3 s and
// waits again; with `loop` it goes back and forth for ever. The same motion carries a slider's
// piece; a level may make it quicker or shorter.
#pragma once

#include "core/Engine.h"

class MovingSaw : public eng::Component {
  public:
    /// Repeat the motion without end, forwards then backwards.
    bool loop = false;
    /// How far one slide goes, local units along -Y.
    static constexpr float kSlide = 5.62f;
    float distance = kSlide;
    /// Seconds of one slide, and of the rest before it and after it (a loop rests twice as
    /// long at each end: the rest after one slide and the rest before the next).
    float slideTime = 3.0f;
    float restTime = 2.0f;
    /// Seconds before the motion begins (once): where in its round trip a piece is when a
    /// player gets to it is set by this.
    float delay = 0.0f;

    void OnFirstEnable() override;
};
