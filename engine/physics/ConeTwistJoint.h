// A cone-twist joint: swings inside a cone and twists about its axis (hips, shoulders, neck).
#pragma once

#include "physics/Joint.h"

namespace eng {

class ConeTwistJoint : public Joint {
  public:
    ConeTwistJoint() = default;
    ConeTwistJoint(const ConeTwistJoint&) = default;

    float swing1Limit = 45.0f;  ///< degrees each way
    float swing2Limit = 45.0f;  ///< degrees each way
    float twistLimit = 30.0f;   ///< degrees each way

  protected:
    physics::JointId Create(physics::BulletWorld& world, physics::BodyId self,
                            physics::BodyId other, const Vec3& anchorInBody,
                            const Vec3& axisInBody) const override;
};

}  // namespace eng
