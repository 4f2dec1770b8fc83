// Keeps its object (an element of a screen-space canvas) under the pointer.
#pragma once

#include "core/Engine.h"

class HandCursor : public eng::Component {
  public:
    /// Pointer-move listener: `position` in screen pixels, which under a screen-space canvas
    /// is a world position. The motion axes are not used.
    void OnPointerMove(float mouseX, float mouseY, eng::Vec3 position);

    void OnFirstEnable() override;
};
