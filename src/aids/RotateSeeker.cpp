/*
 * Left-multiplies each frame's small turn, keeping the axis world up.
 */
#include "aids/RotateSeeker.h"

void RotateSeeker::Update(float dt) {
    eng::Transform& t = *trans;
    t.SetRotation(eng::math::AngleAxis(Speed * dt, eng::Vec3(0, 1, 0)) * t.rotation());
}
