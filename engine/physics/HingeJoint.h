// A hinge: one axis of rotation, optionally limited (knees, elbows).
#pragma once

#include "physics/Joint.h"

namespace eng {

class HingeJoint : public Joint {
  public:
    HingeJoint() = default;
    HingeJoint(const HingeJoint&) = default;

    bool useLimits = false;
    float minAngle = -90.0f;  ///< degrees
    float maxAngle = 90.0f;   ///< degrees

  protected:
    physics::JointId Create(physics::BulletWorld& world, physics::BodyId self,
                            physics::BodyId other, const Vec3& anchorInBody,
                            const Vec3& axisInBody) const override;
};

}  // namespace eng
