// Rigidbody: makes its object (and the colliders on it and its children) a simulated body.
// Dynamic bodies are moved by the simulation and write their pose to the transform after each
// physics step; kinematic bodies follow their transform (and their parents) instead.
#pragma once

#include <cstdint>

#include "core/Component.h"
#include "core/Math.h"
#include "physics/BulletWorld.h"
#include "physics/ForceMode.h"

namespace eng {

class PhysicsWorld;

/// Bits of Rigidbody::constraints (world axes).
namespace RigidbodyConstraints {
constexpr int None = 0;
constexpr int FreezePositionX = 2;
constexpr int FreezePositionY = 4;
constexpr int FreezePositionZ = 8;
constexpr int FreezeRotationX = 16;
constexpr int FreezeRotationY = 32;
constexpr int FreezeRotationZ = 64;
constexpr int FreezePosition = 14;
constexpr int FreezeRotation = 112;
constexpr int FreezeAll = 126;
}  // namespace RigidbodyConstraints

class Rigidbody : public Component {
  public:
    Rigidbody() = default;
    Rigidbody(const Rigidbody& o)
        : Component(o),
          mass(o.mass),
          drag(o.drag),
          angularDrag(o.angularDrag),
          friction(o.friction),
          useGravity(o.useGravity),
          isKinematic(o.isKinematic),
          constraints(o.constraints) {}

    // Fields may be written at any time; the body takes them at the next physics step (or at
    // once through the setters below).
    float mass = 1.0f;
    /// Linear drag: velocity falls as v / (1 + dt·drag) per step.
    float drag = 0.0f;
    float angularDrag = 0.05f;
    /// Friction of every contact of this body, multiplied by the other side's (0.5 for static
    /// colliders): 0 slides freely, the default 0.5 grips.
    float friction = 0.5f;
    bool useGravity = true;
    /// Moved by its transform (and code), not by forces or contacts.
    bool isKinematic = false;
    /// RigidbodyConstraints bits: frozen world axes of motion and rotation.
    int constraints = 0;

    /// Switches at once, keeping the pose; going kinematic zeroes both velocities.
    void SetKinematic(bool kinematic);

    /// World units per second. Setting it does nothing on a kinematic body.
    Vec3 velocity() const;
    void SetVelocity(const Vec3& v);
    /// Radians per second about world axes.
    Vec3 angularVelocity() const;
    void SetAngularVelocity(const Vec3& w);

    /// World pose of the body.
    Vec3 position() const;
    Quat rotation() const;
    /// Teleports the body (and its transform) without implying a velocity.
    void SetPosition(const Vec3& p);
    void SetRotation(const Quat& q);
    /// Moves a kinematic body there during the next step, at the velocity the move implies.
    void MovePosition(const Vec3& p);
    void MoveRotation(const Quat& q);

    /// No effect on a kinematic body. Force and Acceleration act over the next physics step.
    void AddForce(const Vec3& force, ForceMode mode = ForceMode::Force);
    /// Torque about world axes (N·m for Force; rad/s² for Acceleration; rad/s for VelocityChange).
    void AddTorque(const Vec3& torque, ForceMode mode = ForceMode::Force);

    bool IsSleeping() const;

    void OnEnable() override;
    void OnDisable() override;

  private:
    friend class PhysicsWorld;
    physics::BodyId Body() const;
    PhysicsWorld* world_ = nullptr;
    int entry_ = -1;
};

}  // namespace eng
