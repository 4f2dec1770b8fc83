// Hinge joint.
#include "physics/HingeJoint.h"

namespace eng {

physics::JointId HingeJoint::Create(physics::BulletWorld& world, physics::BodyId self,
                                    physics::BodyId other, const Vec3& anchorInBody,
                                    const Vec3& axisInBody) const {
    physics::HingeDesc d;
    d.body = self;
    d.connected = other;
    d.anchor = anchorInBody;
    // A zero axis defines no hinge line, so body X stands in; other lengths pass through
    // unnormalised.
    d.axis = glm::length(axisInBody) > 0.0f ? axisInBody : Vec3(1, 0, 0);
    d.useLimits = useLimits;
    // Both angles stay in degrees and are copied even when useLimits is false.
    d.minAngle = minAngle;
    d.maxAngle = maxAngle;
    return world.CreateHinge(d);
}

}  // namespace eng
