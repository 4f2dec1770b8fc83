// Presses the 3D button under the pointer: each pointer-down of the input hub casts a sphere of
// radius 0.1 from the main camera through the pointer, against the layer "Button" only.
#pragma once

#include "core/Engine.h"

class PlayerInput : public eng::Component {
  public:
    /// `position`: the pointer in screen pixels. The nearest button along the ray is pressed.
    void OnPointerDown(eng::Vec2 position);

    void OnFirstEnable() override;
};
