// CursorLockHide: hides the system cursor and keeps it locked to the centre of the window, for
// scenes steered by mouse motion alone. Switched off, it gives the cursor back; switched on
// again, it takes it again.
#pragma once

#include "core/Engine.h"
#include "platform/Input.h"

class CursorLockHide : public eng::Component {
  public:
    void OnFirstEnable() override { eng::input::SetCursorVisible(false); }
    void OnEnable() override {
        if (released_) eng::input::SetCursorVisible(false);
        released_ = false;
    }
    void Update(float) override { eng::input::SetCursorLockState(eng::input::CursorLockMode::Locked); }
    void OnDisable() override {
        eng::input::SetCursorLockState(eng::input::CursorLockMode::None);
        eng::input::SetCursorVisible(true);
        released_ = true;
    }

  private:
    bool released_ = false;
};
