// ImpulseListener: an extension of a virtual camera that adds the displacement of the camera
// impulses in flight to the camera's position after the noise stage.
#pragma once

#include "vcam/CameraExtension.h"

namespace eng::vcam {

class ImpulseListener : public CameraExtension {
  public:
    /// Scales every impulse this camera feels.
    float gain = 1.0f;

    void PostPipelineStage(VirtualCamera& vcam, CameraStage stage, CameraState& state,
                           float dt) override;
};

}  // namespace eng::vcam
