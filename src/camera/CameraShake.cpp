/*
 * Shake sets an amplitude and a countdown; Update runs the countdown and silences the noise at its
 * end.
 */
#include "camera/CameraShake.h"

#include "game/Settings.h"

void CameraShake::OnCreate() {
    virtualCamera = GetComponent<eng::vcam::VirtualCamera>();
    noise = virtualCamera->noise();
}

void CameraShake::Shake(float intensity, float time) {
    if (settings::ReducedMotion()) return;  // the player asked for a still camera
    noise->amplitudeGain = intensity;
    shakeTimer = time;
}

void CameraShake::Update(float dt) {
    if (shakeTimer > 0.0f) shakeTimer -= dt;
    // Tested after the subtraction, so the frame that uses up the time already silences the noise.
    if (shakeTimer <= 0.0f) noise->amplitudeGain = 0.0f;
}
