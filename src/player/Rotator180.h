// Rotator180: a piece that stands still until the player sticks to it, then turns once.
#pragma once

#include "player/Rotator.h"

class Rotator180 : public Rotator {
  public:
    /// Stands still: the turn waits for the player.
    void Init() override {}
    /// 0.2 s after a stick, turns to the absolute angle (0, 0, rotation) in `duration` seconds;
    /// once there, later sticks have nothing left to turn.
    void React() override;
};
