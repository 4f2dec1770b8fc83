// The follow body stage.
#include "vcam/FollowBody.h"

#include "core/GameObject.h"
#include "core/Transform.h"
#include "render/Screen.h"
#include "vcam/TargetGroup.h"
#include "vcam/VirtualCamera.h"

namespace eng::vcam {

// The goal is built first (target, offset, group distance, framing), then rawPosition is damped
// towards it from last frame's value. Aim runs after Body, so the framing sees the orientation as
// it stood on entry.
void FollowBody::MutateCameraState(VirtualCamera& vcam, CameraState& state, float dt) {
    Transform* target = vcam.follow.get();
    if (!target) return;

    Quat frame = bindingMode == FollowBinding::LockToTarget ? target->rotation() : Quat(1, 0, 0, 0);
    Vec3 offset = followOffset;
    Vec3 anchor = target->position();
    if (frameGroup) {
        if (auto* group = target->gameObject().GetComponent<TargetGroup>();
            group && !group->isEmpty()) {
            anchor = group->Center();
            float len = glm::length(offset);
            float need = FramingDistance(group->Radius(), state.fieldOfView, framingAspect);
            // Scaling keeps the offset's direction: length 10 with need 15 multiplies it by 1.5. A
            // near-zero offset has no direction to lengthen and is left alone, which also avoids
            // dividing by zero.
            if (len > 1e-6f && need > len) offset *= need / len;
        }
    }
    Vec3 desired = anchor + frame * offset + goalShift;
    FramingLens lens;
    if (!framing.empty()) {
        lens.orientation = state.rawOrientation;
        lens.fieldOfView = state.fieldOfView;
        const render::ScreenSize screen = render::Screen();
        lens.aspect = screen.height > 0 ? static_cast<float>(screen.width) / screen.height : 1.0f;
        desired = FramePosition(desired, lens, safeArea, framing, maxBackOff);
    }

    // The remaining distance is turned into the binding frame so that each damping value acts on
    // that frame's axis. With damping 1 and dt 0.5, an axis covers 1 - 0.01^0.5 = 90% of its gap.
    Vec3 local = glm::inverse(frame) * (desired - state.rawPosition);
    for (int axis = 0; axis < 3; ++axis) local[axis] *= DampFraction(damping[axis], dt);
    state.rawPosition += frame * local;
    // A zero step leaves the position bit for bit where the target put it.
    if (dt < 0.0f) state.rawPosition = desired;

    // What must never leave the screen pulls the camera at once where the damping lags.
    hard_.clear();
    for (const FramingBox& box : framing)
        if (box.hard) hard_.push_back(box);
    if (hard_.empty()) return;
    for (const FramingBox& box : hard_) {
        if (!BoxInArea(state.rawPosition, lens, safeArea, box)) {
            // One failing box re-solves all hard boxes together, starting from the damped
            // position. A back-off of 0 permits only sliding, and the result is what next frame's
            // damping continues from.
            state.rawPosition = FramePosition(state.rawPosition, lens, safeArea, hard_, 0.0f);
            return;
        }
    }
}

}  // namespace eng::vcam
