// LookAtAim: the aim stage that turns a virtual camera towards its look-at target, with damping.
// Without this stage (or without a look-at target) the camera keeps its own rotation.
#pragma once

#include "core/Math.h"
#include "vcam/PipelineComponent.h"

namespace eng::vcam {

class LookAtAim : public PipelineComponent {
  public:
    /// Added to the target's position, world units.
    Vec3 trackedObjectOffset{0.0f};
    /// Seconds to cover 99% of a sudden turn; 0 turns at once.
    float damping = 0.5f;
    /// World up hint of the view.
    Vec3 worldUp{0.0f, 1.0f, 0.0f};

    CameraStage stage() const override { return CameraStage::Aim; }
    void MutateCameraState(VirtualCamera& vcam, CameraState& state, float dt) override;
};

}  // namespace eng::vcam
