// Stickable: the base of every piece a magnet holds on to. When the player sticks to or leaves
// a piece, the piece steps onto "Default" for half a second so that it neither catches nor pulls
// the player again at once.
#pragma once

#include "core/Engine.h"

class Stickable : public eng::Component {
  public:
    /// The layer the piece's own object had when first enabled; set by code, not by files.
    int originalLayer = 0;

    /// Puts the piece's own object on "Default" and back on originalLayer 0.5 s of game time
    /// later. Every call runs its own timer; timers do not cancel each other.
    void SwitchLayer();

    /// Called once when the piece is first enabled, after originalLayer is taken.
    virtual void Init() {}
    /// Called each time the player sticks to the piece, right after SwitchLayer().
    virtual void React() {}

    void OnFirstEnable() override;

  private:
    eng::Routine SwitchLayerRoutine();
};
