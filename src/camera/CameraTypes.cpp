// Reflection of the camera rig: the field names are the ones scene files use.
#include "camera/CameraTypes.h"

#include "camera/AddAfterDelay.h"
#include "camera/CameraAxisLock.h"
#include "camera/CameraController.h"
#include "camera/CameraGroupController.h"
#include "camera/CameraShake.h"
#include "camera/FollowCamera.h"
#include "camera/RemoveAfterDelay.h"
#include "content/Reflect.h"

void RegisterCameraTypes() {
    using eng::content::Reflect;
    // The order of cams matters to scenes: SetActiveCamera takes an index into it, and element 0
    // carries the player's shake. SetTarget is not offered here, so only code calls it.
    Reflect<CameraController>()
        .Field("cams", &CameraController::cams)
        .Method("SetActiveCamera", &CameraController::SetActiveCamera);
    // OnFirstEnable overwrites offset with the distance between the two positions, so a value set
    // before then does not last.
    Reflect<FollowCamera>()
        .Field("player", &FollowCamera::player)
        .Field("smoothness", &FollowCamera::smoothness)
        .Field("offset", &FollowCamera::offset);
    // Scene events pass objects: the three operations are offered under their own names.
    Reflect<CameraGroupController>()
        .Field("group", &CameraGroupController::group)
        .Method("AddMember", &CameraGroupController::AddMemberObject)
        .Method("AddMembers", &CameraGroupController::AddMembersObject)
        .Method("RemoveMember", &CameraGroupController::RemoveMemberObject);
    // Both numbers count per frame. From weight 0 with a rate of 0.25 and a target of 1, the entry
    // goes 0.25, 0.5, 0.75; the next step would reach 1, so the ramp ends there.
    Reflect<AddAfterDelay>()
        .Field("group", &AddAfterDelay::group)
        .Field("toBeAdded", &AddAfterDelay::toBeAdded)
        .Field("targetWeight", &AddAfterDelay::targetWeight)
        .Field("weightingRate", &AddAfterDelay::weightingRate);
    Reflect<RemoveAfterDelay>()
        .Field("group", &RemoveAfterDelay::group)
        .Field("toBeDeleted", &RemoveAfterDelay::toBeDeleted)
        .Field("decayRate", &RemoveAfterDelay::decayRate)
        .Field("decayThreshold", &RemoveAfterDelay::decayThreshold);
    // Each position belongs to the flag of the same axis. The flags default to false, so a
    // position alone pins nothing.
    Reflect<CameraAxisLock>()
        .Field("m_XPosition", &CameraAxisLock::m_XPosition)
        .Field("m_YPosition", &CameraAxisLock::m_YPosition)
        .Field("m_ZPosition", &CameraAxisLock::m_ZPosition)
        .Field("lockX", &CameraAxisLock::lockX)
        .Field("lockY", &CameraAxisLock::lockY)
        .Field("lockZ", &CameraAxisLock::lockZ);
    Reflect<CameraShake>()
        .Field("virtualCamera", &CameraShake::virtualCamera)
        .Field("noise", &CameraShake::noise)
        .Field("shakeTimer", &CameraShake::shakeTimer);
}
