// FollowBody: the body stage that keeps a virtual camera at an offset from its follow target,
// with per-axis damping. Following a TargetGroup, it also backs off far enough along the
// offset to keep the whole group in view.
#pragma once

#include "core/Math.h"
#include "vcam/PipelineComponent.h"

namespace eng::vcam {

enum class FollowBinding {
    World,         ///< the offset and the damping axes are world axes
    LockToTarget,  ///< they turn with the follow target
};

class FollowBody : public PipelineComponent {
  public:
    /// Where the camera sits relative to the target, world units (see bindingMode).
    Vec3 followOffset{0.0f, 0.0f, -10.0f};
    FollowBinding bindingMode = FollowBinding::World;
    /// Seconds to cover 99% of a sudden move of the target, per axis; 0 follows rigidly.
    Vec3 damping{1.0f, 1.0f, 1.0f};
    /// With a TargetGroup as follow target: lengthen the offset so the group's sphere fits the
    /// field of view (never shorter than followOffset).
    bool frameGroup = true;
    /// Width over height of the view the group must fit (portrait phones by default).
    float framingAspect = 9.0f / 16.0f;

    CameraStage stage() const override { return CameraStage::Body; }
    void MutateCameraState(VirtualCamera& vcam, CameraState& state, float dt) override;
};

}  // namespace eng::vcam
