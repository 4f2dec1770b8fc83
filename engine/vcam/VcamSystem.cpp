// The virtual-camera subsystem.
#include "vcam/VcamSystem.h"

#include <algorithm>

#include "core/Guard.h"
#include "vcam/CameraBrain.h"

namespace eng::vcam {

// Drives the camera brains after each LateUpdate and owns the list of impulses in flight. Impulses
// enter through AddImpulse, are summed by ImpulseAt, and leave once their duration has passed or
// when a scene unloads.
VcamSystem::VcamSystem() {
    brains_.reserve(4);
    impulses_.reserve(32);
}

void VcamSystem::AfterLateUpdate(float dt) {
    Engine::Current().FindObjectsOfType(brains_);
    for (CameraBrain* b : brains_) Guarded(b, "ManualUpdate", [&] { b->ManualUpdate(dt); });

    // Impulses at rest are dropped after the brains have seen their last (zero) displacement.
    double now = time::Time();
    impulses_.erase(std::remove_if(impulses_.begin(), impulses_.end(),
                                   [now](const ImpulseEvent& e) {
                                       // An impulse of duration 0.5 fired at time 10 goes in the
                                       // first pass where now is at least 10.5.
                                       return now - e.startTime >= e.signal.duration;
                                   }),
                    impulses_.end());
}

void VcamSystem::SceneUnloading(Scene& scene) {
    (void)scene;
    impulses_.clear();
}

void VcamSystem::AddImpulse(const ImpulseEvent& e) {
    impulses_.push_back(e);
}

Vec3 VcamSystem::ImpulseAt(const Vec3& listener, double now) const {
    Vec3 sum(0.0f);
    for (const ImpulseEvent& e : impulses_) {
        float strength = 1.0f;
        if (e.dissipationDistance > 0.0f) {
            float d = glm::length(listener - e.origin);
            // Linear falloff: 5 units away with a dissipation distance of 20 leaves 0.75 of the
            // displacement.
            strength = 1.0f - d / e.dissipationDistance;
            if (strength <= 0.0f) continue;
        }
        sum += e.signal.Evaluate(static_cast<float>(now - e.startTime)) * strength;
    }
    return sum;
}

VcamSystem& Install(Engine& engine) {
    // Every VirtualCamera calls this on creation, so repeated calls must return the existing
    // subsystem.
    if (VcamSystem* s = engine.Get<VcamSystem>()) return *s;
    return engine.AddSubsystem<VcamSystem>();
}

}  // namespace eng::vcam
