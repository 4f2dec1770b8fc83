// CursorLockHide: hides the system cursor and keeps it locked to the centre of the window, for
// scenes steered by mouse motion alone.
#pragma once

#include "core/Engine.h"
#include "platform/Input.h"

class CursorLockHide : public eng::Component {
  public:
    void OnFirstEnable() override { eng::input::SetCursorVisible(false); }
    void Update(float) override { eng::input::SetCursorLockState(eng::input::CursorLockMode::Locked); }
};
