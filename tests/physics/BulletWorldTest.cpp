// The Bullet adapter on its own: bodies, forces, contacts.
#include <gtest/gtest.h>

#include "physics/BulletWorld.h"

namespace eng::physics {
namespace {

TEST(BulletWorld, BodyFalls) {
    BulletWorld w;
    BodyDesc d;
    d.pose.position = {0, 10, 0};
    BodyId b = w.CreateBody(d);
    ColliderDesc c;
    c.shape.type = ShapeType::Sphere;
    c.body = b;
    w.CreateCollider(c);
    for (int i = 0; i < 50; ++i) w.Step(0.02f);
    EXPECT_LT(w.BodyPose(b).position.y, 6.0f);
}

}  // namespace
}  // namespace eng::physics
