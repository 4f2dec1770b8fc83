// Collider: the base of the shapes that take part in contacts, triggers and queries.
// A collider joins the body of the nearest enabled Rigidbody on its object or an ancestor (as a
// part of that body's compound); without one it is static and follows its transform.
#pragma once

#include "core/Component.h"
#include "core/Math.h"
#include "physics/BulletWorld.h"

namespace eng {

class PhysicsWorld;
class Rigidbody;

class Collider : public Component {
  public:
    Collider() = default;
    Collider(const Collider& o) : Component(o), isTrigger(o.isTrigger), center(o.center) {}

    /// A trigger reports entering colliders (OnTriggerEnter) and pushes nothing.
    bool isTrigger = false;
    /// Centre of the shape in the object's local space.
    Vec3 center{0.0f};

    /// The body this collider is a part of, or null for a static collider.
    Rigidbody* attachedRigidbody() const;

    /// The shape in world scale for the object's lossy scale (used by the physics world).
    virtual physics::ShapeDesc WorldShape(const Vec3& scale) const = 0;

    void OnEnable() override;
    void OnDisable() override;
    void OnDebugDraw(DebugDraw& draw) override;

  private:
    friend class PhysicsWorld;
    PhysicsWorld* world_ = nullptr;
    int entry_ = -1;
};

}  // namespace eng
