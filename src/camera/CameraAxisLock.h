// CameraAxisLock: pins chosen axes of one virtual camera's position to fixed world coordinates,
// right after the body stage.
#pragma once

#include "vcam/CameraExtension.h"

class CameraAxisLock : public eng::vcam::CameraExtension {
  public:
    /// Lock the camera's X position to this value.
    float m_XPosition = 0.0f;
    /// Lock the camera's Y position to this value.
    float m_YPosition = 0.0f;
    /// Lock the camera's Z position to this value.
    float m_ZPosition = 0.0f;
    bool lockX = false;
    bool lockY = false;
    bool lockZ = false;

    void PostPipelineStage(eng::vcam::VirtualCamera& vcam, eng::vcam::CameraStage stage,
                           eng::vcam::CameraState& state, float dt) override;
};
