#include "camera/FollowCamera.h"

void FollowCamera::OnFirstEnable() {
    offset = transform().position() - player->position();
}

void FollowCamera::PhysicsStep(float dt) {
    (void)dt;
    eng::Transform* target = player.get();
    if (!target) return;
    eng::Vec3 goal = target->position() + offset;
    // Spherical about the world origin, as the rig was tuned with; not a straight line.
    transform().SetPosition(eng::math::Slerp(transform().position(), goal, smoothness));
}
