/*
 * Measures the solid colliders under an object as one axis-aligned world box. SolidBounds gathers
 * the colliders into a shared list, turns each accepted one into a box with ColliderBounds and
 * merges them through Add. The empty flag, not the corner values, tells whether a box holds
 * anything.
 */
#include "util/Bounds.h"

#include <vector>

#include <algorithm>
#include <cmath>

#include "physics/BoxCollider.h"
#include "physics/SphereCollider.h"

namespace Util {

void Bounds::Add(const Bounds& other) {
    if (other.empty) return;
    // The zero corners of an empty box are no real point; merging them would stretch the result to
    // the origin.
    if (empty) {
        *this = other;
        return;
    }
    min = glm::min(min, other.min);
    max = glm::max(max, other.max);
}

Bounds Bounds::Expanded(float margin) const {
    if (empty) return *this;
    Bounds b = *this;
    b.min -= eng::Vec3(margin);
    b.max += eng::Vec3(margin);
    return b;
}

bool Bounds::Contains(const eng::Vec3& p) const {
    return !empty && p.x >= min.x && p.y >= min.y && p.z >= min.z && p.x <= max.x &&
           p.y <= max.y && p.z <= max.z;
}

Bounds ColliderBounds(const eng::Collider& collider) {
    const eng::Transform& t = collider.transform();
    const eng::Vec3 scale = glm::abs(t.lossyScale());
    const eng::Vec3 centre = t.TransformPoint(collider.center);
    eng::Vec3 half(0.0f);
    if (const auto* box = dynamic_cast<const eng::BoxCollider*>(&collider)) {
        const eng::Vec3 local = 0.5f * box->size * scale;
        for (int i = 0; i < 3; ++i) {
            eng::Vec3 axis(0.0f);
            axis[i] = 1.0f;
            // Each turned half-axis adds its absolute reach along the world axes: a 2x2x2 box
            // turned 45 degrees about y gets 0.707 + 0.707 = 1.414 in x.
            half += glm::abs(t.rotation() * axis) * local[i];
        }
    } else if (const auto* sphere = dynamic_cast<const eng::SphereCollider*>(&collider)) {
        half = eng::Vec3(sphere->radius * std::max({scale.x, scale.y, scale.z}));
    } else {
        return {};
    }
    return {centre - half, centre + half, false};
}

namespace {
// One list for every call, with room made at start: measuring a piece at the finish allocates
// nothing.
std::vector<eng::Collider*> gColliders = [] {
    std::vector<eng::Collider*> v;
    v.reserve(64);
    return v;
}();
}  // namespace

Bounds SolidBounds(eng::GameObject& root, int layer) {
    Bounds all;
    std::vector<eng::Collider*>& colliders = gColliders;
    // The list is shared by every call, so two calls must not overlap.
    colliders.clear();
    root.GetComponentsInChildren(colliders);
    for (eng::Collider* c : colliders) {
        if (!c->enabled() || c->isTrigger || (layer >= 0 && c->gameObject().layer() != layer)) continue;
        all.Add(ColliderBounds(*c));
    }
    return all;
}

}  // namespace Util
