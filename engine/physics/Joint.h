// Joint: links the Rigidbody on this object to a connected body (or to the world) for ragdolls.
// The pose at the moment the joint is made is its rest pose. Linked bodies do not collide.
#pragma once

#include "core/Component.h"
#include "core/Handle.h"
#include "core/Math.h"
#include "physics/BulletWorld.h"

namespace eng {

class PhysicsWorld;
class Rigidbody;

class Joint : public Component {
  public:
    Joint() = default;
    Joint(const Joint& o)
        : Component(o), connectedBody(o.connectedBody), anchor(o.anchor), axis(o.axis) {}

    /// The other body; none: the joint holds on to a fixed point in the world.
    Ref<Rigidbody> connectedBody;
    /// Pivot in this object's local space.
    Vec3 anchor{0.0f};
    /// Hinge axis, or twist axis of a cone-twist joint, in this object's local space.
    Vec3 axis{1.0f, 0.0f, 0.0f};

    /// Whether the joint exists in the physics world now (both bodies present).
    bool isConnected() const;

    void OnEnable() override;
    void OnDisable() override;

  protected:
    friend class PhysicsWorld;
    /// Makes the Bullet constraint; anchor already scaled into body space.
    virtual physics::JointId Create(physics::BulletWorld& world, physics::BodyId self,
                                    physics::BodyId other, const Vec3& anchorInBody,
                                    const Vec3& axisInBody) const = 0;

  private:
    PhysicsWorld* world_ = nullptr;
    int entry_ = -1;
};

}  // namespace eng
