// Target group membership and framing math.
#include "vcam/TargetGroup.h"

#include <cmath>

#include "core/Transform.h"

namespace eng::vcam {

// Keeps the weighted member list, reduces it to one centre and one radius, and turns a radius into
// a viewing distance. Center() feeds both Radius() and LateUpdate(), which moves the group's
// object there. Both results are recomputed from the list on every call.
void TargetGroup::AddMember(Transform* target, float weight, float radius) {
    if (!target || FindMember(target) >= 0) return;
    members.push_back(TargetGroupMember{Ref<Transform>(target), weight, radius});
}

void TargetGroup::RemoveMember(Transform* target) {
    int i = FindMember(target);
    if (i >= 0) members.erase(members.begin() + i);
}

int TargetGroup::FindMember(const Transform* target) const {
    // A null argument would otherwise match the first member whose object was destroyed.
    if (!target) return -1;
    for (size_t i = 0; i < members.size(); ++i)
        if (members[i].target.get() == target) return static_cast<int>(i);
    return -1;
}

bool TargetGroup::isEmpty() const {
    for (const TargetGroupMember& m : members)
        if (m.weight > 0.0f && m.target) return false;
    return true;
}

Vec3 TargetGroup::Center() const {
    Vec3 sum(0.0f);
    float total = 0.0f;
    for (const TargetGroupMember& m : members) {
        Transform* t = m.target.get();
        if (!t || m.weight <= 0.0f) continue;
        sum += t->position() * m.weight;
        total += m.weight;
    }
    // Weights 1 and 3 at x = 0 and x = 4 give 12 / 4 = 3.
    return total > 0.0f ? sum / total : transform().position();
}

float TargetGroup::Radius() const {
    Vec3 c = Center();
    float r = 0.0f;
    for (const TargetGroupMember& m : members) {
        Transform* t = m.target.get();
        if (!t || m.weight <= 0.0f) continue;
        float w = m.weight < 1.0f ? m.weight : 1.0f;
        // Weight 0.5, 6 units away with radius 2, contributes 0.5 * 8 = 4.
        r = std::fmax(r, w * (glm::length(t->position() - c) + m.radius));
    }
    return r;
}

void TargetGroup::LateUpdate(float dt) {
    (void)dt;
    if (!isEmpty()) transform().SetPosition(Center());
}

float FramingDistance(float radius, float verticalFovDegrees, float aspect) {
    float half = 0.5f * verticalFovDegrees * math::kDeg2Rad;
    float horizontalHalf = std::atan(std::tan(half) * aspect);
    float narrow = std::fmin(half, horizontalHalf);
    // Written as a negated comparison so that NaN also returns 0 instead of reaching the division.
    if (!(narrow > 1e-4f)) return 0.0f;
    return radius / std::sin(narrow);
}

}  // namespace eng::vcam
