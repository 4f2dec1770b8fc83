// Marks a UI element (and everything under it) as the UI's alone: a press that begins on it
// reaches neither the game controller nor the player, from its down to its up. The pause
// button and the pause panel carry it.
#pragma once

#include "core/Engine.h"

class BlocksGameInput : public eng::Component {
  public:
    /// Whether the press now in progress began on an element at or under an enabled
    /// BlocksGameInput (read from the UI event system; false without one).
    static bool CurrentPressIsBlocked();
};
