// CameraShake: raises the noise amplitude of the virtual camera on its object for a set time.
// Idle (no time left) it holds the amplitude at 0, so the camera is still between shakes.
#pragma once

#include "core/Engine.h"
#include "vcam/PerlinNoise.h"
#include "vcam/VirtualCamera.h"

class CameraShake : public eng::Component {
  public:
    /// The virtual camera on this object, found on creation.
    eng::Ref<eng::vcam::VirtualCamera> virtualCamera;
    /// That camera's noise stage, found on creation.
    eng::Ref<eng::vcam::PerlinNoise> noise;
    /// Seconds of game time left of the current shake.
    float shakeTimer = 0.0f;

    /// Noise amplitude gain `intensity` for `time` seconds, replacing a running shake; nothing
    /// with reduced motion on.
    void Shake(float intensity, float time);

    void OnCreate() override;
    void Update(float dt) override;
};
