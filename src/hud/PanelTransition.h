// PanelTransition: an end-of-level panel that arrives and leaves instead of blinking in and out.
// Shown, its backdrop fades in and its card (the child "Panel") springs up to full size, and
// `onShow` runs (the cleared panel draws its emoji and line there); told to `Leave`, it stops
// taking presses at once and shrinks and fades away. Needs a CanvasGroup on its object.
#pragma once

#include "content/Event.h"
#include "core/Engine.h"

class PanelTransition : public eng::Component {
  public:
    /// Seconds of the arrival and of the departure.
    float enterTime = 0.3f;
    float leaveTime = 0.2f;
    /// Scale the card starts its arrival from.
    float enterScale = 0.8f;
    /// Called each time the panel is shown, as it begins to arrive.
    eng::Event onShow;

    void OnEnable() override;
    /// Fades the panel out and switches it off; it takes no more presses from now on.
    void Leave();
};
