// Evaluation of an impulse's displacement over time.
#include "vcam/ImpulseSignal.h"

#include <cmath>

namespace eng::vcam {

// Scales the normalised direction by amplitude, envelope and wave.
Vec3 ImpulseSignal::Evaluate(float t) const {
    // The negated tests also reject NaN and a zero duration, before the division by it.
    if (!(t >= 0.0f) || !(t < duration)) return Vec3(0.0f);
    float len = glm::length(direction);
    if (len < 1e-12f) return Vec3(0.0f);
    float u = t / duration;
    // Halfway through, the envelope is down to 0.25.
    float envelope = (1.0f - u) * (1.0f - u);
    float wave =
        frequency > 0.0f ? std::sin(2.0f * math::kPi * frequency * t) : std::sin(math::kPi * u);
    return direction * (amplitude * envelope * wave / len);
}

}  // namespace eng::vcam
