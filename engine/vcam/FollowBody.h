// FollowBody: the body stage that keeps a virtual camera at an offset from its follow target,
// with per-axis damping. Following a TargetGroup, it also backs off far enough along the
// offset to keep the whole group in view. Given framing boxes, it slides (and if need be backs
// off) from that offset so that they lie inside a safe area of the screen.
#pragma once

#include <vector>

#include "core/Math.h"
#include "vcam/Framing.h"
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

    /// World boxes to keep inside `safeArea` of the screen (the screen's own aspect), set every
    /// frame by whoever frames the shot; empty: the camera only follows. The camera damps
    /// towards the framed goal, and moves at once for the boxes marked hard.
    std::vector<FramingBox> framing;
    /// Where on the screen the framing boxes must lie, viewport fractions.
    SafeArea safeArea;
    /// How far the camera may back off along its view (world units) to fit the framing boxes.
    float maxBackOff = 6.0f;
    /// Moves the goal this frame (world units) before the framing, e.g. to look past something
    /// in the way; set by whoever frames the shot.
    Vec3 goalShift{0.0f};

    CameraStage stage() const override { return CameraStage::Body; }
    void MutateCameraState(VirtualCamera& vcam, CameraState& state, float dt) override;

  private:
    std::vector<FramingBox> hard_;  // room kept between frames: framing allocates nothing
};

}  // namespace eng::vcam
