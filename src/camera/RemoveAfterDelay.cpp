/*
 * Finds the member's entry in the group anew each frame and either lowers its weight or ends the
 * fade.
 */
#include "camera/RemoveAfterDelay.h"

void RemoveAfterDelay::Update(float dt) {
    (void)dt;
    eng::Transform* member = toBeDeleted.get();
    if (!member) return;
    // By index, re-reading the array for each entry (a removal shortens it).
    for (size_t i = 0; i < group->members.size(); ++i) {
        eng::vcam::TargetGroupMember& entry = group->members[i];
        if (entry.target.get() != member) continue;
        float w = entry.weight - decayRate;
        // With the defaults, 0.055 would become 0.045, below 0.05, so the member goes and that
        // weight is never stored.
        if (w < decayThreshold) {
            // The array shifts here, so entry must not be used after this call.
            group->RemoveMember(member);
            eng::Destroy(member->gameObject());
            eng::Destroy(*this);
        } else {
            entry.weight = w;
        }
    }
}
