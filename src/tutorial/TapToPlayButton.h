// The tap-to-play prompt: when the first tap starts the level it plays its "fade_out" animation,
// whose closing event (OnFadeEnd) switches the prompt off.
#pragma once

#include "core/Engine.h"

class TapToPlayButton : public eng::Component {
public:
    /// Joins the game controller's level-start callbacks.
    void OnFirstEnable() override;
    /// The level has started: sets the trigger "fade_out" on the animator of this object.
    void OnStart();
    /// Called by the end of the "fade_out" animation: switches the prompt off.
    void OnFadeEnd();
};
