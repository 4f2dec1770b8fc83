// FallWatch: sits on the level's catcher and watches the camera's target (the ragdoll's head).
// Once it drops below `stopAbove` units over the catcher while the level is played and the
// ragdoll holds on to nothing, the cameras stop following it and settle where it crossed, so
// the fall is seen going into the catcher instead of into empty sky; the fall is heard from
// that moment. A ragdoll that hangs low on a piece (or rises from there after a tap) is not
// falling.
#pragma once

#include "core/Engine.h"

class FallWatch : public eng::Component {
  public:
    /// World units above this object's position where the cameras let go of a falling target.
    float stopAbove = 4.5f;
    /// Set once the fall was seen.
    bool fallen = false;

    void LateUpdate(float dt) override;

  private:
    eng::Ref<eng::GameObject> rest_;
    float lastY_ = 0.0f;
    bool seen_ = false;  // lastY_ holds the target's height in the frame before
};
