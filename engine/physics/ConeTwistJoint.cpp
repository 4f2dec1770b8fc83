// Cone-twist joint.
#include "physics/ConeTwistJoint.h"

namespace eng {

physics::JointId ConeTwistJoint::Create(physics::BulletWorld& world, physics::BodyId self,
                                        physics::BodyId other, const Vec3& anchorInBody,
                                        const Vec3& axisInBody) const {
    physics::ConeTwistDesc d;
    // The caller passes anchor and axis already in body space, so they are copied unchanged.
    d.body = self;
    d.connected = other;
    d.anchor = anchorInBody;
    // A zero axis has no direction to twist about, so it falls back to body X.
    d.twistAxis = glm::length(axisInBody) > 0.0f ? axisInBody : Vec3(1, 0, 0);
    d.swing1 = swing1Limit;
    d.swing2 = swing2Limit;
    d.twist = twistLimit;
    return world.CreateConeTwist(d);
}

}  // namespace eng
