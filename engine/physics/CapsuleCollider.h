// A capsule collider: a cylinder with half-sphere caps along one local axis.
#pragma once

#include "physics/Collider.h"

namespace eng {

class CapsuleCollider : public Collider {
  public:
    float radius = 0.5f;
    /// End to end, caps included (local units).
    float height = 2.0f;
    /// The local axis: 0 X, 1 Y, 2 Z.
    int direction = 1;

    physics::ShapeDesc WorldShape(const Vec3& scale) const override;
};

}  // namespace eng
