// CapsuleCollider shape.
#include "physics/CapsuleCollider.h"

#include <algorithm>
#include <cmath>

namespace eng {

physics::ShapeDesc CapsuleCollider::WorldShape(const Vec3& scale) const {
    physics::ShapeDesc d;
    d.type = physics::ShapeType::Capsule;
    d.direction = std::clamp(direction, 0, 2);
    float along = scale[d.direction];
    // A capsule has one radius, so the larger cross scale wins: direction 1, radius 0.5, scale (2,
    // 3, 1) gives radius 1.
    float across = std::max(scale[(d.direction + 1) % 3], scale[(d.direction + 2) % 3]);
    d.radius = std::abs(radius) * across;
    // Never shorter than its two caps.
    d.height = std::max(std::abs(height) * along, 2.0f * d.radius);
    return d;
}

}  // namespace eng
