// World-space boxes around colliders: where a solid piece of the course stands, for paths that
// must go around it (the ragdoll settling on the finish, the bonus flight leaving it).
#pragma once

#include <vector>

#include "core/Engine.h"

namespace eng {
class Collider;
}

namespace Util {

/// An axis-aligned box in world space; empty until something is added.
struct Bounds {
    eng::Vec3 min{0.0f}, max{0.0f};
    bool empty = true;

    void Add(const Bounds& other);
    eng::Vec3 center() const { return 0.5f * (min + max); }
    /// Grown by `margin` on every side.
    Bounds Expanded(float margin) const;
    /// Whether the point lies inside (or on) the box.
    bool Contains(const eng::Vec3& p) const;
};

/// The world box around a box or sphere collider as its object stands now (empty for other
/// shapes), scaled by the object's lossy scale.
Bounds ColliderBounds(const eng::Collider& collider);
/// The world box around every enabled, non-trigger collider on `root` and below it whose object
/// is on `layer` (or on any layer for -1).
Bounds SolidBounds(eng::GameObject& root, int layer = -1);

}  // namespace Util
