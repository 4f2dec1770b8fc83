// What a new contact tells each of the two parties (Component::OnCollision).
#pragma once

#include <span>

#include "core/Math.h"

namespace eng {

class Collider;
class GameObject;
class Rigidbody;
class Transform;

/// One touching point of a contact, seen from the receiving side.
struct ContactPoint {
    Vec3 point{0.0f};   ///< world space
    Vec3 normal{0.0f};  ///< unit, world space, pointing from the other collider towards this one
    float separation = 0.0f;           ///< ≤ 0: how deep the colliders overlap
    Collider* thisCollider = nullptr;  ///< the receiver's own collider (a compound part, maybe)
    Collider* otherCollider = nullptr;
};

/// A contact that started in the last physics step. Pointers are valid during the callback only.
struct Collision {
    Collider* collider = nullptr;    ///< the other collider
    Rigidbody* rigidbody = nullptr;  ///< the other collider's body, or null when it has none
    /// The other party: the object of its body, or of its collider when it has none.
    GameObject* gameObject = nullptr;
    Transform* transform = nullptr;  ///< gameObject's transform
    /// This side's body velocity minus the other's, before the step (units per second).
    Vec3 relativeVelocity{0.0f};
    /// The touching points of this collider pair, at least one.
    std::span<const ContactPoint> contacts;

    int contactCount() const { return static_cast<int>(contacts.size()); }
    const ContactPoint& GetContact(int index) const { return contacts[static_cast<size_t>(index)]; }
};

}  // namespace eng
