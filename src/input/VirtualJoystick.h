// An on-screen joystick on a screen-space canvas: its background appears where the finger
// touches down and its knob follows the drag, up to 200 local units from the centre; both hide
// when the finger lifts. It only draws: nothing reads its direction.
#pragma once

#include "core/Engine.h"

namespace eng::ui {
class Image;
}

class VirtualJoystick : public eng::Component {
  public:
    /// The image of the direct child "Background", found when first enabled.
    eng::Ref<eng::ui::Image> backgroundImg;
    /// The image of the direct child "Joystick" (the knob), found when first enabled.
    eng::Ref<eng::ui::Image> joystickImg;
    bool isPointerDown = false;
    /// Screen position (pixels, depth 0) of the last touch-down.
    eng::Vec3 startPosition{0.0f};
    /// The knob's offset from the centre, in the joystick's local units.
    eng::Vec3 direction{0.0f};

    /// Five local units of knob travel per pixel of drag, at most this far.
    static constexpr float kRadius = 200.0f;

    void OnPointerDown(eng::Vec2 position);
    void OnPointerUp(eng::Vec2 position);

    void OnFirstEnable() override;
    void Update(float dt) override;
};
