// BoxCollider shape.
#include "physics/BoxCollider.h"

namespace eng {

// Turns edge lengths into positive half extents: size 2 at scale -3 gives 3.
physics::ShapeDesc BoxCollider::WorldShape(const Vec3& scale) const {
    physics::ShapeDesc d;
    d.type = physics::ShapeType::Box;
    d.halfExtents = glm::abs(size * scale) * 0.5f;
    return d;
}

}  // namespace eng
