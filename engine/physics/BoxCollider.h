// A box collider.
#pragma once

#include "physics/Collider.h"

namespace eng {

class BoxCollider : public Collider {
  public:
    /// Edge lengths in the object's local space (scaled by the transform).
    Vec3 size{1.0f};

    physics::ShapeDesc WorldShape(const Vec3& scale) const override;
};

}  // namespace eng
