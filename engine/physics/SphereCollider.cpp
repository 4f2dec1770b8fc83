// SphereCollider shape.
#include "physics/SphereCollider.h"

#include <algorithm>
#include <cmath>

namespace eng {

// One radius cannot follow an uneven scale, so the largest axis wins: 0.5 at scale (1, 3, 2)
// becomes 1.5.
physics::ShapeDesc SphereCollider::WorldShape(const Vec3& scale) const {
    physics::ShapeDesc d;
    d.type = physics::ShapeType::Sphere;
    d.radius = std::abs(radius) * std::max({scale.x, scale.y, scale.z});
    return d;
}

}  // namespace eng
