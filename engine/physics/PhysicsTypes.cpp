// Reflection of the physics components.
#include "physics/PhysicsTypes.h"

#include "content/ContentCounts.h"
#include "content/Reflect.h"
#include "physics/BoxCollider.h"
#include "physics/CapsuleCollider.h"
#include "physics/ConeTwistJoint.h"
#include "physics/HingeJoint.h"
#include "physics/PhysicsSettings.h"
#include "physics/Rigidbody.h"
#include "physics/SphereCollider.h"

namespace eng::physics {
namespace {

// Describes the physics components to the content reflection system, field by field, so that
// content can name and set them. The two templates add the fields that colliders or joints share
// and hand the same builder back, so each concrete type chains its own fields after them.
// RegisterPhysicsTypes ties this together and also adds a cost rule that counts colliders.
template <class T>
content::TypeBuilder<T>& ColliderFields(content::TypeBuilder<T>& b) {
    return b.Field("isTrigger", &Collider::isTrigger).Field("center", &Collider::center);
}

template <class T>
content::TypeBuilder<T>& JointFields(content::TypeBuilder<T>& b) {
    return b.Field("connectedBody", &Joint::connectedBody)
        .Field("anchor", &Joint::anchor)
        .Field("axis", &Joint::axis);
}

}  // namespace

void RegisterPhysicsTypes() {
    // Every collider is a body's shape in the physics world: content may make only so many.
    content::AddComponentCost("colliders", [](const Component& c, content::ContentCounts& n) {
        // The cast is to the base class, so a new collider shape is counted with no change here.
        // An object with a box and a sphere adds 2.
        if (dynamic_cast<const Collider*>(&c)) ++n.colliders;
    });
    content::Reflect<PhysicsSettings>()
        .Field("gravity", &PhysicsSettings::gravity)
        .Field("queriesHitTriggers", &PhysicsSettings::queriesHitTriggers);
    content::Reflect<Rigidbody>()
        .Field("mass", &Rigidbody::mass)
        .Field("drag", &Rigidbody::drag)
        .Field("angularDrag", &Rigidbody::angularDrag)
        .Field("friction", &Rigidbody::friction)
        .Field("useGravity", &Rigidbody::useGravity)
        .Field("isKinematic", &Rigidbody::isKinematic)
        .Field("constraints", &Rigidbody::constraints);

    // ColliderFields takes its builder by non-const reference, so the builder needs a named
    // variable. The shared fields are added first and the shape's own fields follow on the
    // returned reference.
    auto box = content::Reflect<BoxCollider>();
    ColliderFields(box).Field("size", &BoxCollider::size);
    auto sphere = content::Reflect<SphereCollider>();
    ColliderFields(sphere).Field("radius", &SphereCollider::radius);
    auto capsule = content::Reflect<CapsuleCollider>();
    ColliderFields(capsule)
        .Field("radius", &CapsuleCollider::radius)
        .Field("height", &CapsuleCollider::height)
        .Field("direction", &CapsuleCollider::direction);

    // Joints follow the same pattern: connectedBody, anchor and axis come from JointFields, and
    // the limits are added per type.
    auto hinge = content::Reflect<HingeJoint>();
    JointFields(hinge)
        .Field("useLimits", &HingeJoint::useLimits)
        .Field("minAngle", &HingeJoint::minAngle)
        .Field("maxAngle", &HingeJoint::maxAngle);
    auto cone = content::Reflect<ConeTwistJoint>();
    JointFields(cone)
        .Field("swing1Limit", &ConeTwistJoint::swing1Limit)
        .Field("swing2Limit", &ConeTwistJoint::swing2Limit)
        .Field("twistLimit", &ConeTwistJoint::twistLimit);
}

}  // namespace eng::physics
