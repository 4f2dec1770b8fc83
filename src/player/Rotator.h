// Rotator: a piece that turns without end about its local Z axis at a constant speed.
#pragma once

#include "player/Stickable.h"

class Rotator : public Stickable {
  public:
    /// Seconds of one turn.
    float duration = 3.0f;
    /// Degrees about local Z of one turn (the first turn's target angle).
    float rotation = -90.0f;

    void Init() override;
};
