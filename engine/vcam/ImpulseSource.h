// ImpulseSource: fires camera impulses (short shakes) that every ImpulseListener feels.
#pragma once

#include "core/Component.h"
#include "core/Math.h"
#include "vcam/ImpulseSignal.h"

namespace eng::vcam {

class ImpulseSource : public Component {
  public:
    /// Seconds until the displacement is back at rest.
    float duration = 0.25f;
    /// Peak displacement, world units.
    float amplitude = 0.3f;
    /// Oscillations per second (0 or less: a single bump).
    float frequency = 12.0f;
    /// World direction of the displacement.
    Vec3 direction{0.0f, -1.0f, 0.0f};
    /// Distance from this object at which listeners no longer feel it; 0 or less: everywhere.
    float dissipationDistance = 0.0f;

    /// The signal the fields describe.
    ImpulseSignal signal() const {
        return ImpulseSignal{duration, amplitude, frequency, direction};
    }

    /// Fires the configured signal from this object's position, now.
    void GenerateImpulse();
    /// Fires the signal with `velocity` as its direction and amplitude times its length.
    void GenerateImpulse(const Vec3& velocity);
    /// Fires the signal with its amplitude multiplied by force.
    void GenerateImpulseWithForce(float force);

    void OnCreate() override;

  private:
    void Fire(const ImpulseSignal& s);
};

}  // namespace eng::vcam
