// JiggleBone: secondary motion for a bone (an antenna, a flag, a tail). After the frame's
// animation has posed the bone, it pulls the bone back towards the pose shown last frame, so
// the bone trails its animated pose and catches up over a few frames, never straying more than
// maxTranslation / maxRotationDegrees from it. World space, on its own transform only. Runs
// that draw no frames (headless) skip it: the bone shows its animated pose.
//
// Something must pose the bone every frame (an Animator on it or above it): the lag is written
// into the bone's own transform, so without a fresh pose it would carry over and add up.
#pragma once

#include "core/Engine.h"

class JiggleBone : public eng::Component {
  public:
    /// Per second: how fast the shown position catches up with the animated one.
    float bounceFactor = 20.0f;
    /// Per second: how fast the shown rotation catches up with the animated one.
    float wobbleFactor = 10.0f;
    /// World units the shown position may lag behind the animated one.
    float maxTranslation = 0.05f;
    /// Degrees the shown rotation may lag behind the animated one.
    float maxRotationDegrees = 5.0f;

    // The pose shown last frame (world space), taken on creation and after every update.
    eng::Vec3 oldBoneWorldPosition{0.0f};
    eng::Quat oldBoneWorldRotation{1, 0, 0, 0};
    // Working values of the last update (world space).
    eng::Vec3 animatedBoneWorldPosition{0.0f};
    eng::Quat animatedBoneWorldRotation{1, 0, 0, 0};
    eng::Quat goalRotation{1, 0, 0, 0};
    eng::Vec3 goalPosition{0.0f};

    void OnCreate() override;
    void LateUpdate(float dt) override;
};
