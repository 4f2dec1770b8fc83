/*
 * Edits the target group on its own object. A single add or removal attaches a ramp component that
 * moves the weight one step per Update, while a bulk add enters the children at full weight at
 * once. The object-taking variants ignore null and forward the transform.
 */
#include "camera/CameraGroupController.h"

#include "camera/AddAfterDelay.h"
#include "camera/RemoveAfterDelay.h"

CameraGroupController* CameraGroupController::instance() {
    if (CameraGroupController* cached = _instance.get()) return cached;
    CameraGroupController* found = eng::FindObjectOfType<CameraGroupController>();
    if (found) _instance = found;
    return found;
}

void CameraGroupController::OnCreate() {
    group = GetComponent<eng::vcam::TargetGroup>();
}

void CameraGroupController::AddMember(eng::Transform* member) {
    auto* ramp = gameObject().AddComponent<AddAfterDelay>();
    ramp->group = group;
    ramp->toBeAdded = member;
    // The ramp starts from this 0: at its default rate of 0.01 the entry weighs 0.01 after one
    // update and 0.02 after two.
    group->AddMember(member, 0.0f, 0.0f);
}

void CameraGroupController::AddMembers(eng::Transform* parent) {
    for (eng::Transform* child : parent->children()) group->AddMember(child, 1.0f, 0.0f);
}

void CameraGroupController::RemoveMember(eng::Transform* member) {
    auto* ramp = gameObject().AddComponent<RemoveAfterDelay>();
    ramp->group = group;
    ramp->toBeDeleted = member;
}

void CameraGroupController::AddMemberObject(eng::GameObject* member) {
    if (member) AddMember(&member->transform());
}

void CameraGroupController::AddMembersObject(eng::GameObject* parent) {
    if (parent) AddMembers(&parent->transform());
}

void CameraGroupController::RemoveMemberObject(eng::GameObject* member) {
    if (member) RemoveMember(&member->transform());
}
