// FollowCamera: a simple follower outside the virtual cameras. It keeps the offset to its
// target that it had when first enabled and closes in on the goal every physics step.
#pragma once

#include "core/Engine.h"

class FollowCamera : public eng::Component {
  public:
    /// The followed object.
    eng::Ref<eng::Transform> player;
    /// Fraction of the way to the goal covered per physics step (not per second), 0.01 to 1.
    float smoothness = 0.5f;
    /// Own world position minus the player's, taken when first enabled.
    eng::Vec3 offset{0.0f};

    void OnFirstEnable() override;
    void PhysicsStep(float dt) override;
};
