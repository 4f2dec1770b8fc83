// VcamSystem: the engine subsystem of the virtual cameras. After every LateUpdate it drives each
// CameraBrain; it also holds the camera impulses in flight.
#pragma once

#include <vector>

#include "core/Engine.h"
#include "core/Math.h"
#include "vcam/ImpulseSignal.h"

namespace eng::vcam {

class CameraBrain;

/// One impulse in flight.
struct ImpulseEvent {
    ImpulseSignal signal;
    /// World position of the source when it fired.
    Vec3 origin{0.0f};
    /// Game time (seconds) at which it fired.
    double startTime = 0.0;
    /// Distance at which the impulse has faded to nothing; 0 or less: felt everywhere fully.
    float dissipationDistance = 0.0f;
};

class VcamSystem : public Subsystem {
  public:
    VcamSystem();

    void AfterLateUpdate(float dt) override;
    void SceneUnloading(Scene& scene) override;

    void AddImpulse(const ImpulseEvent& e);
    /// Sum of the displacements of every impulse felt at `listener` (world space) at game
    /// time `now` (seconds).
    Vec3 ImpulseAt(const Vec3& listener, double now) const;
    /// Impulses not yet at rest.
    size_t activeImpulses() const { return impulses_.size(); }

  private:
    std::vector<CameraBrain*> brains_;
    std::vector<ImpulseEvent> impulses_;
};

/// Adds the subsystem to the engine unless it is there; returns it. Call before the first frame
/// (or outside the subsystem callbacks), since it changes the engine's subsystem list.
VcamSystem& Install(Engine& engine);

}  // namespace eng::vcam
