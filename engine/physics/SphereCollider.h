// A sphere collider.
#pragma once

#include "physics/Collider.h"

namespace eng {

class SphereCollider : public Collider {
  public:
    /// Local radius; scaled by the largest axis of the transform's scale.
    float radius = 0.5f;

    physics::ShapeDesc WorldShape(const Vec3& scale) const override;
};

}  // namespace eng
