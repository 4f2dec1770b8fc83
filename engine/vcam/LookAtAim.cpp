// The look-at aim stage.
#include "vcam/LookAtAim.h"

#include "core/GameObject.h"
#include "core/Transform.h"
#include "vcam/TargetGroup.h"
#include "vcam/VirtualCamera.h"

namespace eng::vcam {

// Refreshes the look-at point for a target group, then turns the raw orientation towards it by the
// damped fraction.
void LookAtAim::MutateCameraState(VirtualCamera& vcam, CameraState& state, float dt) {
    if (!state.hasLookAt) return;
    // A target group is looked at in its weighted centre.
    if (Transform* t = vcam.lookAt.get())
        if (auto* group = t->gameObject().GetComponent<TargetGroup>(); group && !group->isEmpty())
            state.referenceLookAt = group->Center();
    Vec3 dir = state.referenceLookAt + trackedObjectOffset - state.rawPosition;
    // With the camera practically on the point there is no direction to face, so the old
    // orientation stays.
    if (glm::dot(dir, dir) < 1e-12f) return;
    Quat desired = math::LookRotation(dir, worldUp);
    float f = DampFraction(damping, dt);
    // A full fraction takes the desired rotation exactly, without interpolation rounding.
    state.rawOrientation = f >= 1.0f ? desired : math::Slerp(state.rawOrientation, desired, f);
}

}  // namespace eng::vcam
