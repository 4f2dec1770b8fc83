// TargetGroup: an ordered list of weighted members that cameras follow or look at as one.
// Each frame (after every Update) the group's object moves to the members' weighted centre.
#pragma once

#include <vector>

#include "core/Component.h"
#include "core/Handle.h"
#include "core/Math.h"
#include "core/Transform.h"

namespace eng::vcam {

struct TargetGroupMember {
    Ref<Transform> target;
    /// 0 means the framing ignores the member; up to 1 counts fully.
    float weight = 1.0f;
    /// Size of the member around its position, world units.
    float radius = 0.0f;
};

class TargetGroup : public Component {
  public:
    /// In order of addition. Members whose object was destroyed stay until removed and count
    /// as weight 0.
    std::vector<TargetGroupMember> members;

    /// Appends a member unless the transform is already in the group.
    void AddMember(Transform* target, float weight, float radius);
    /// Removes the first entry of the transform; no effect when absent.
    void RemoveMember(Transform* target);
    /// Index of the transform's first entry, or -1.
    int FindMember(const Transform* target) const;

    /// No live member with a weight above 0.
    bool isEmpty() const;
    /// Weighted mean of the live members' positions (world space); this object's position
    /// when the group is empty.
    Vec3 Center() const;
    /// Radius about Center() that holds every member's sphere, each scaled by its weight
    /// (clamped to 0..1) so that a member fading in widens the framing smoothly.
    float Radius() const;

    void LateUpdate(float dt) override;
};

/// Distance from a sphere's centre at which it just fits a view of the given vertical field of
/// view (degrees) and aspect (width / height); the narrower direction decides.
float FramingDistance(float radius, float verticalFovDegrees, float aspect = 1.0f);

}  // namespace eng::vcam
