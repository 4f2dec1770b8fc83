/*
 * Looks up the runners once, on first enable, and hands each one's transform to the target group;
 * a runner created later is not added.
 */
#include "runners/RunnerCameraGroup.h"

#include "camera/CameraGroupController.h"
#include "runners/NPCController.h"
#include "util/Need.h"
#include "vcam/TargetGroup.h"

void RunnerCameraGroup::OnFirstEnable() {
    auto& groups = util::Need(GetComponent<CameraGroupController>(), "CameraGroupController");
    eng::vcam::TargetGroup& group = util::Need(groups.group.get(), "TargetGroup");
    for (NPCController* npc : eng::FindObjectsOfType<NPCController>())
        group.AddMember(&npc->transform(), 1.0f, 1.5f);
}
