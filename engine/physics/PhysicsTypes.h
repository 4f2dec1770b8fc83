// Makes the physics components loadable from files by their field names: Rigidbody,
// BoxCollider, SphereCollider, CapsuleCollider, HingeJoint, ConeTwistJoint, PhysicsSettings. Safe
// to call repeatedly.
#pragma once

namespace eng::physics {

void RegisterPhysicsTypes();

}  // namespace eng::physics
