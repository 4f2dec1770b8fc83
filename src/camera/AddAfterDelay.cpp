#include "camera/AddAfterDelay.h"

void AddAfterDelay::Update(float dt) {
    (void)dt;
    eng::Transform* member = toBeAdded.get();
    if (!member) return;  // a destroyed member is in no group entry we could match
    // By index, re-reading the array for each entry.
    for (size_t i = 0; i < group->members.size(); ++i) {
        eng::vcam::TargetGroupMember& entry = group->members[i];
        if (entry.target.get() != member) continue;
        float w = entry.weight + weightingRate;
        if (w >= targetWeight) {
            eng::Destroy(*this);
        } else {
            entry.weight = w;
        }
    }
}
