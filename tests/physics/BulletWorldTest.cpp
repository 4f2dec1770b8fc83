// The Bullet adapter on its own: ids, rebuilds, event order.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "physics/BulletMemory.h"
#include "physics/BulletWorld.h"

namespace eng::physics {
namespace {

ColliderDesc Sphere(BodyId body, float r = 0.5f) {
    ColliderDesc c;
    c.shape.type = ShapeType::Sphere;
    c.shape.radius = r;
    c.body = body;
    return c;
}

TEST(BulletWorld, StaleIdsReadDeadAfterTheirSlotIsReused) {
    BulletWorld w;
    BodyDesc d;
    BodyId a = w.CreateBody(d);
    ColliderId ca = w.CreateCollider(Sphere(a));
    w.DestroyBody(a);  // takes its collider with it
    EXPECT_FALSE(w.IsAlive(a));
    EXPECT_FALSE(w.IsAlive(ca));
    BodyId b = w.CreateBody(d);
    ColliderId cb = w.CreateCollider(Sphere(b));
    EXPECT_EQ(b.index, a.index) << "the slot is reused";
    EXPECT_NE(b.generation, a.generation);
    EXPECT_FALSE(w.IsAlive(a));
    EXPECT_TRUE(w.IsAlive(b));
    EXPECT_FALSE(w.IsAlive(ca));
    EXPECT_TRUE(w.IsAlive(cb));
    w.SetVelocity(a, {5, 0, 0});  // a stale id does nothing
    EXPECT_EQ(w.Velocity(b), glm::vec3(0.0f));
    EXPECT_EQ(w.bodyCount(), 1);
    EXPECT_EQ(w.colliderCount(), 1);
}

// Balls dropped in a row onto a floor; returns the x positions after some steps.
std::vector<float> Drop(BulletWorld& w, int steps) {
    std::vector<BodyId> bodies;
    ColliderDesc floor;
    floor.shape.halfExtents = {10, 0.5f, 10};
    floor.pose.position = {0, -0.5f, 0};
    w.CreateCollider(floor);
    for (int i = 0; i < 6; ++i) {
        BodyDesc d;
        d.pose.position = {i * 0.9f, 0.5f + i * 1.1f, 0.05f * i};
        bodies.push_back(w.CreateBody(d));
        w.CreateCollider(Sphere(bodies.back()));
    }
    for (int s = 0; s < steps; ++s) w.Step(0.02f);
    std::vector<float> x;
    for (BodyId b : bodies) x.push_back(w.BodyPose(b).position.x);
    return x;
}

TEST(BulletWorld, ARebuiltWorldRepeatsAFreshOne) {
    BulletWorld fresh;
    std::vector<float> expected = Drop(fresh, 200);

    // A world with a history: other bodies came, stepped and went, then a rebuild.
    BulletWorld used;
    std::vector<BodyId> earlier;
    for (int i = 0; i < 40; ++i) {
        BodyDesc d;
        d.pose.position = {float(i % 7) * 0.7f, 0.5f + float(i / 7), float(i % 3)};
        earlier.push_back(used.CreateBody(d));
        used.CreateCollider(Sphere(earlier.back()));
        used.Step(0.02f);
    }
    for (BodyId b : earlier) used.DestroyBody(b);
    ASSERT_EQ(used.bodyCount(), 0);
    used.Rebuild();
    EXPECT_EQ(Drop(used, 200), expected);
}

TEST(BulletWorld, NewContactsComeInCreationOrderWithNormalsFromBToA) {
    BulletWorld w;
    ColliderDesc floor;
    floor.shape.halfExtents = {10, 0.5f, 10};
    floor.pose.position = {0, -0.5f, 0};
    floor.user = 100;
    w.CreateCollider(floor);
    for (int i = 0; i < 3; ++i) {
        BodyDesc d;
        d.pose.position = {i * 2.0f, 0.45f, 0};  // all touching at once
        ColliderDesc c = Sphere(w.CreateBody(d));
        c.user = static_cast<uint64_t>(i);
        w.CreateCollider(c);
    }
    w.Step(0.02f);
    auto events = w.NewContacts();
    ASSERT_EQ(events.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(events[i].userA, 100u) << "the floor was made first";
        EXPECT_EQ(events[i].userB, static_cast<uint64_t>(i));
        ASSERT_GE(events[i].pointCount, 1u);
        EXPECT_NEAR(w.ContactPoints()[events[i].firstPoint].normal.y, -1.0f, 1e-3f)
            << "from the ball towards the floor";
    }
    w.Step(0.02f);
    EXPECT_TRUE(w.NewContacts().empty()) << "still touching is not new";
}

// The collision pools are small; a world with more touching pairs than they hold takes the rest
// from the allocator and simulates as before: every ball comes to rest on the floor and touches
// it.
TEST(BulletWorld, MoreContactsThanThePoolsHoldStillSimulate) {
    BulletWorld w;
    ColliderDesc floor;
    floor.shape.halfExtents = {40, 0.5f, 40};
    floor.pose.position = {0, -0.5f, 0};
    floor.user = 1000;
    w.CreateCollider(floor);
    const int n = 2 * PoolSizes().m_defaultMaxPersistentManifoldPoolSize;
    std::vector<BodyId> balls;
    for (int i = 0; i < n; ++i) {
        BodyDesc d;
        d.pose.position = {(i % 32) * 1.5f - 24.0f, 0.6f, (i / 32) * 1.5f - 12.0f};
        balls.push_back(w.CreateBody(d));
        ColliderDesc c = Sphere(balls.back());
        c.user = static_cast<uint64_t>(i);
        w.CreateCollider(c);
    }
    std::set<uint64_t> touched;
    for (int step = 0; step < 50; ++step) {
        w.Step(0.02f);
        for (const auto& e : w.NewContacts())
            if (e.userA == 1000u) touched.insert(e.userB);
    }
    EXPECT_EQ(touched.size(), static_cast<size_t>(n));
    for (BodyId b : balls) EXPECT_NEAR(w.BodyPose(b).position.y, 0.5f, 0.02f);
}

}  // namespace
}  // namespace eng::physics
