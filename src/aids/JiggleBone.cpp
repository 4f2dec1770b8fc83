#include "aids/JiggleBone.h"

#include "core/Transform.h"
#include "render/Graphics.h"

using namespace eng;

void JiggleBone::OnCreate() {
    oldBoneWorldPosition = transform().position();
    oldBoneWorldRotation = transform().rotation();
}

void JiggleBone::LateUpdate(float dt) {
    // Secondary motion is for the eye: a run that draws nothing leaves the animated pose as is.
    if (!render::FramesAreDrawn()) return;
    Transform& t = transform();
    animatedBoneWorldPosition = t.position();
    animatedBoneWorldRotation = t.rotation();
    goalPosition = math::Slerp(oldBoneWorldPosition, animatedBoneWorldPosition,
                               math::Clamp01(dt * bounceFactor));
    goalRotation = math::Slerp(oldBoneWorldRotation, animatedBoneWorldRotation,
                               math::Clamp01(dt * wobbleFactor));
    // Both limits are measured from the animated pose, so the lag stays bounded however far
    // the bone was thrown. Rotation first: the position below is then set in world space as is.
    t.SetRotation(math::RotateTowards(animatedBoneWorldRotation, goalRotation, maxRotationDegrees));
    t.SetPosition(math::MoveTowards(animatedBoneWorldPosition, goalPosition, maxTranslation));
    oldBoneWorldPosition = t.position();
    oldBoneWorldRotation = t.rotation();
}
