// CameraExtension: a component on a virtual camera's object that the camera calls after every
// stage of its pipeline, with the stage just run and the state it produced.
#pragma once

#include "core/Component.h"
#include "vcam/CameraState.h"

namespace eng::vcam {

class VirtualCamera;

class CameraExtension : public Component {
  public:
    /// Called after `stage` (Body, Aim, Noise, then Finalize) while the camera is updated, only
    /// while this extension is enabled. dt: frame duration in seconds, negative when the camera
    /// has no previous frame.
    virtual void PostPipelineStage(VirtualCamera& vcam, CameraStage stage, CameraState& state,
                                   float dt) = 0;
};

}  // namespace eng::vcam
