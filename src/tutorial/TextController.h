// A world-space text that always faces the camera and pulses on demand (its animator's "pulse"
// and its first child, a highlight shown while pulsing). The bonus mode stops the pulse for good.
#pragma once

#include "core/Engine.h"

namespace eng {
class Animator;
namespace ui {
class Text3D;
}
}  // namespace eng

class TextController : public eng::Component {
public:
    /// The animator on the same object (with the bool parameter "pulse"); found on creation.
    eng::Ref<eng::Animator> animator;
    /// The world text on the same object; found on creation.
    eng::Ref<eng::ui::Text3D> text;
    /// Once set, StartPulse and StopPulse do nothing.
    bool bonusMode = false;

    void OnCreate() override;
    /// Turns the text square to the main camera (world up stays up).
    void Update(float dt) override;

    void StartPulse();
    void StopPulse();
    /// Stops the pulse and locks it off.
    void SwitchToBonusMode();

private:
    void SetPulse(bool on);
};
