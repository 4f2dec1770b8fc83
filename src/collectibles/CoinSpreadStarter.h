// CoinSpreadStarter: starts the cleared panel's coin spread when the panel is shown, and lets
// the player go on without waiting for it: the continue button takes taps as soon as the panel
// has arrived, and a tap anywhere else on the panel during the count finishes the count at once
// (and gives the button back if it was still locked). Put it on the panel's object, which must
// catch presses (an Image over the screen). The spread makes the continue button
// non-interactive while the coins fly; without this the player could never leave the panel.
#pragma once

#include "core/Engine.h"
#include "ui/PointerEvents.h"

class CoinCollector;

class CoinSpreadStarter : public eng::Component, public eng::ui::IPointerDownHandler {
  public:
    /// The spread to start; unset: the first CoinCollector below this object.
    eng::Ref<CoinCollector> coinCollector;
    /// Seconds from the start of the spread until the continue button takes taps again: the
    /// panel's arrival (PanelTransition's 0.3 s), after the spread's own lock at 0.2 s.
    float continueDelay = 0.3f;

    /// The first time the panel shows, starts the spread (once per attempt).
    void OnEnable() override;
    /// A press on the panel (not on its button): the count ends at once.
    void OnPointerDown(eng::ui::PointerEventData& eventData) override;
    /// Lands the coins still out and shows the total (for the continue button's click too, so
    /// the panel leaves with the right total on it).
    void FinishCount();

  private:
    eng::Routine Run();
    bool started_ = false;
    bool finishAsked_ = false;
};
