// Counts presses on its UI element, from 0 to 9 and round again.
#pragma once

#include "core/Engine.h"
#include "ui/PointerEvents.h"

class GameController;

class TapController : public eng::Component, public eng::ui::IPointerDownHandler {
  public:
    /// Presses so far, 0 to 9 (the tenth brings it back to 0).
    int count = 0;
    /// Found when first enabled (missing in scenes without one); kept, not read.
    eng::Ref<GameController> gameController;

    void OnFirstEnable() override;
    /// The UI's pointer-down on this element; the event data is not used.
    void OnPointerDown(eng::ui::PointerEventData& eventData) override;
};
