// ShowDebugOverlay: switches the debug overlay (what F3 toggles in the window: frame time, draw
// calls and the debug drawers) on while its scene is up, so a showcase shows its drawing aids
// in every mode, screenshots included; the overlay goes back to what it was when it goes.
#pragma once

#include "core/Engine.h"
#include "render/Graphics.h"

class ShowDebugOverlay : public eng::Component {
  public:
    void OnCreate() override {
        before_ = eng::render::DebugOverlay();
        eng::render::SetDebugOverlay(true);
    }
    void OnDestroy() override { eng::render::SetDebugOverlay(before_); }

  private:
    bool before_ = false;
};
