// CoinSpreadStarter: starts the cleared panel's coin spread when the panel is shown, and lets
// the player continue once the spread has landed. Put it on the panel's object (or anything
// that becomes active with it). The spread makes the continue button non-interactive while the
// coins fly; without this the player could never leave the panel.
#pragma once

#include "core/Engine.h"

class CoinCollector;

class CoinSpreadStarter : public eng::Component {
  public:
    /// The spread to start; unset: the first CoinCollector below this object.
    eng::Ref<CoinCollector> coinCollector;
    /// Seconds from the start of the spread until the continue button takes taps again (the
    /// last coin lands 1.7 s in).
    float continueDelay = 1.7f;

    /// The first time the panel shows, starts the spread (once per attempt).
    void OnEnable() override;

  private:
    eng::Routine Run();
    bool started_ = false;
};
