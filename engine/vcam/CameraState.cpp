// Blending of camera states and the damping law shared by the pipeline stages.
#include "vcam/CameraState.h"

#include <cmath>

namespace eng::vcam {

CameraState BlendStates(const CameraState& a, const CameraState& b, float t) {
    if (t <= 0.0f) return a;
    if (t >= 1.0f) return b;
    CameraState s;
    Vec3 pa = a.finalPosition(), pb = b.finalPosition();
    s.rawPosition = pa + (pb - pa) * t;
    s.rawOrientation = math::Slerp(a.finalOrientation(), b.finalOrientation(), t);
    s.fieldOfView = a.fieldOfView + (b.fieldOfView - a.fieldOfView) * t;
    if (a.hasLookAt && b.hasLookAt) {
        s.referenceLookAt = a.referenceLookAt + (b.referenceLookAt - a.referenceLookAt) * t;
        s.hasLookAt = true;
    } else if (b.hasLookAt) {
        s.referenceLookAt = b.referenceLookAt;
        s.hasLookAt = true;
    }
    return s;
}

float DampFraction(float dampTime, float dt) {
    if (dampTime <= 0.0f || dt < 0.0f) return 1.0f;
    // 1 - 0.01^(dt / dampTime): frame-rate independent, 99% of a step after dampTime seconds.
    constexpr float kLn001 = -4.605170186f;
    return 1.0f - std::exp(kLn001 * dt / dampTime);
}

}  // namespace eng::vcam
