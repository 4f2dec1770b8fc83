// ImpulseSignal: the shape of one camera impulse, a short oscillation that dies out.
#pragma once

#include "core/Math.h"

namespace eng::vcam {

struct ImpulseSignal {
    /// Seconds from the impulse until the displacement is back at rest.
    float duration = 0.25f;
    /// Peak displacement, world units.
    float amplitude = 0.3f;
    /// Oscillations per second; 0 or less gives one out-and-back bump over the duration.
    float frequency = 12.0f;
    /// Direction of the displacement (world space; normalised when evaluated).
    Vec3 direction{0.0f, -1.0f, 0.0f};

    /// World displacement t seconds after the impulse: a sine under an envelope that falls
    /// from 1 to 0 over the duration. Exactly zero before 0 and from the duration on.
    Vec3 Evaluate(float t) const;
};

}  // namespace eng::vcam
