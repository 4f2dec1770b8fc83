// PipelineComponent: one stage (body, aim or noise) of a virtual camera, as a component on the
// virtual camera's object. The camera runs its stage components in stage order each frame.
#pragma once

#include "core/Component.h"
#include "vcam/CameraState.h"

namespace eng::vcam {

class VirtualCamera;

class PipelineComponent : public Component {
  public:
    /// The stage this component fills.
    virtual CameraStage stage() const = 0;
    /// Changes the state being built. dt is the frame's duration in seconds, or negative when
    /// the camera has no previous frame to damp from (it should then snap).
    virtual void MutateCameraState(VirtualCamera& vcam, CameraState& state, float dt) = 0;
};

}  // namespace eng::vcam
