#include "camera/CameraShake.h"

void CameraShake::OnCreate() {
    virtualCamera = GetComponent<eng::vcam::VirtualCamera>();
    noise = virtualCamera->noise();
}

void CameraShake::Shake(float intensity, float time) {
    noise->amplitudeGain = intensity;
    shakeTimer = time;
}

void CameraShake::Update(float dt) {
    if (shakeTimer > 0.0f) shakeTimer -= dt;
    if (shakeTimer <= 0.0f) noise->amplitudeGain = 0.0f;
}
