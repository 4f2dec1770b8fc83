// Firing impulses into the virtual-camera subsystem.
#include "vcam/ImpulseSource.h"

#include "core/Engine.h"
#include "core/Transform.h"
#include "vcam/VcamSystem.h"

namespace eng::vcam {

// Each Generate method adjusts a copy of the configured signal and passes it to Fire, which stamps
// it with place and time.
void ImpulseSource::OnCreate() {
    Install(Engine::Current());
}

void ImpulseSource::GenerateImpulse() {
    Fire(signal());
}

void ImpulseSource::GenerateImpulse(const Vec3& velocity) {
    ImpulseSignal s = signal();
    float len = glm::length(velocity);
    // Left unnormalised because Evaluate divides by the length; a velocity of length 2 turns
    // amplitude 0.3 into 0.6.
    s.direction = velocity;
    s.amplitude *= len;
    Fire(s);
}

void ImpulseSource::GenerateImpulseWithForce(float force) {
    ImpulseSignal s = signal();
    s.amplitude *= force;
    Fire(s);
}

void ImpulseSource::Fire(const ImpulseSignal& s) {
    // Also drops a zero velocity or force.
    if (s.duration <= 0.0f || s.amplitude == 0.0f) return;
    ImpulseEvent e;
    e.signal = s;
    e.origin = transform().position();
    e.startTime = time::Time();
    e.dissipationDistance = dissipationDistance;
    Install(Engine::Current()).AddImpulse(e);
}

}  // namespace eng::vcam
