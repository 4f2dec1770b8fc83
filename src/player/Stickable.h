// Stickable: the base of every piece a magnet holds on to. When the player sticks to or leaves
// a piece, the piece steps onto "Default" for half a second so that it neither catches nor pulls
// the player again at once.
#pragma once

#include "content/Event.h"
#include "core/Engine.h"

class Stickable : public eng::Component {
  public:
    /// The layer the piece's own object had when first enabled; set by code, not by files.
    int originalLayer = 0;
    /// Raised the first time a player sticks to the piece in an attempt: a milestone reached,
    /// the moment to open the camera's view or to start a text pulsing. Later sticks (after a
    /// fall back onto it) raise nothing.
    eng::Event onFirstStick;

    /// Puts the piece's own object on "Default" and back on originalLayer 0.5 s of game time
    /// later. Every call runs its own timer; timers do not cancel each other.
    void SwitchLayer();

    /// Called once when the piece is first enabled, after originalLayer is taken.
    virtual void Init() {}
    /// Called each time the player sticks to the piece, right after SwitchLayer().
    virtual void React() {}
    /// Called by the player each time it sticks, after React(): raises onFirstStick once.
    void Stuck();
    /// A player has stuck to the piece in this attempt.
    bool stuck() const { return stuck_; }

    void OnFirstEnable() override;

  private:
    eng::Routine SwitchLayerRoutine();
    bool stuck_ = false;
};
