// MovingSaw: a hazard part that waits, slides 5.62 units down its local Y axis in 3 s and
// waits again; with `loop` it goes back and forth for ever.
#pragma once

#include "core/Engine.h"

class MovingSaw : public eng::Component {
  public:
    /// Repeat the motion without end, forwards then backwards.
    bool loop = false;
    /// How far one slide goes, local units along -Y.
    static constexpr float kSlide = 5.62f;

    void OnFirstEnable() override;
};
