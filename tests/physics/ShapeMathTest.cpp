// Exact shape tests used by the scene queries.
#include <gtest/gtest.h>

#include "physics/ShapeMath.h"

namespace eng::physics::shapes {
namespace {

// Checks ray, swept sphere and overlap tests against shapes whose answers can be worked out by
// hand. Small builders fill in a WorldShape of each kind, and the tests pass it to the function
// under test. Boxes keep their default axes unless a test turns them, and most checks come in
// pairs just inside and just outside a limit.
WorldShape Box(glm::vec3 c, glm::vec3 he) {
    WorldShape s;
    s.kind = WorldShape::Box;
    s.center = c;
    s.halfExtents = he;
    return s;
}
WorldShape Ball(glm::vec3 c, float r) {
    WorldShape s;
    s.kind = WorldShape::Sphere;
    s.center = c;
    s.radius = r;
    return s;
}
// The points are the centres of the round ends, so the capsule reaches one radius beyond each.
WorldShape Pill(glm::vec3 a, glm::vec3 b, float r) {
    WorldShape s;
    s.kind = WorldShape::Capsule;
    s.p0 = a;
    s.p1 = b;
    s.radius = r;
    return s;
}

// One ray and its expected result. On a row with hit false, t and normal are only fillers and are
// not compared.
struct RayCase {
    const char* name;
    WorldShape shape;
    glm::vec3 origin, dir;
    bool hit;
    float t;
    glm::vec3 normal;
};

// Directions have unit length, so t is a distance: the sphere at 10 with radius 2 is hit at 8. The
// grazing ray passes 0.6 from the axis of a capsule of radius 0.5.
TEST(ShapeMath, RaysHitTheNearSurfaceAndNeverFromInside) {
    const RayCase cases[] = {
        {"box face", Box({0, 0, 5}, {1, 1, 1}), {0, 0, 0}, {0, 0, 1}, true, 4, {0, 0, -1}},
        {"box miss", Box({0, 3, 5}, {1, 1, 1}), {0, 0, 0}, {0, 0, 1}, false, 0, {}},
        {"box from inside", Box({0, 0, 0}, {1, 1, 1}), {0, 0, 0}, {0, 0, 1}, false, 0, {}},
        {"box behind", Box({0, 0, -5}, {1, 1, 1}), {0, 0, 0}, {0, 0, 1}, false, 0, {}},
        {"sphere", Ball({0, 10, 0}, 2), {0, 0, 0}, {0, 1, 0}, true, 8, {0, -1, 0}},
        {"sphere from inside", Ball({0, 0, 0}, 2), {0, 0, 0}, {0, 1, 0}, false, 0, {}},
        {"capsule side",
         Pill({0, -1, 5}, {0, 1, 5}, 0.5f),
         {0, 0, 0},
         {0, 0, 1},
         true,
         4.5f,
         {0, 0, -1}},
        {"capsule cap",
         Pill({0, 2, 0}, {0, 4, 0}, 0.5f),
         {0, 0, 0},
         {0, 1, 0},
         true,
         1.5f,
         {0, -1, 0}},
        {"capsule grazing miss",
         Pill({0.6f, -1, 5}, {0.6f, 1, 5}, 0.5f),
         {0, 0, 0},
         {0, 0, 1},
         false,
         0,
         {}},
    };
    for (const auto& c : cases) {
        float t = -1;
        glm::vec3 n(0);
        bool hit = Ray(c.shape, c.origin, c.dir, t, n);
        EXPECT_EQ(hit, c.hit) << c.name;
        // Distance and normal mean something only if a hit was both expected and reported.
        if (hit && c.hit) {
            EXPECT_NEAR(t, c.t, 1e-4f) << c.name;
            EXPECT_NEAR(glm::distance(n, c.normal), 0.0f, 1e-4f) << c.name;
        }
    }
}

TEST(ShapeMath, SweptSphereAgainstBoxEdgesAndCorners) {
    WorldShape b = Box({0, 0, 10}, {1, 1, 1});
    float t = -1;
    // Face: stops r before the face.
    ASSERT_TRUE(SweptSphere(b, {0, 0, 0}, {0, 0, 1}, 0.5f, t));
    // The near face is at 9, less the radius 0.5.
    EXPECT_NEAR(t, 8.5f, 1e-4f);
    // Passing 0.4 beyond the corner diagonal still touches a sphere of 0.5 at the rounded edge.
    ASSERT_TRUE(SweptSphere(b, {1.4f, 0, 0}, {0, 0, 1}, 0.5f, t));
    // The path runs 0.4 outside the edge, so contact comes sqrt(0.25 - 0.16) = 0.3 before the face
    // plane, at 8.7.
    EXPECT_NEAR(t, 9.0f - std::sqrt(0.25f - 0.16f), 1e-4f);
    // Passing just beyond the radius misses.
    EXPECT_FALSE(SweptSphere(b, {1.51f, 0, 0}, {0, 0, 1}, 0.5f, t));
    // A corner: (1.3, 1.3) off the axis is 0.42 from the edge, inside 0.5.
    EXPECT_TRUE(SweptSphere(b, {1.3f, 1.3f, 0}, {0, 0, 1}, 0.5f, t));
    // Now 0.4 * sqrt(2) = 0.57 from the edge, beyond 0.5. A box merely grown by the radius would
    // wrongly report a hit, as 1.4 is less than 1.5.
    EXPECT_FALSE(SweptSphere(b, {1.4f, 1.4f, 0}, {0, 0, 1}, 0.5f, t));
}

TEST(ShapeMath, OverlapCountsTouchingAndRotatedBoxes) {
    WorldShape b = Box({0, 0, 0}, {1, 0.5f, 1});
    // Half height 0.5 plus radius 1 is exactly 1.5, and the limit itself counts as overlap.
    EXPECT_TRUE(OverlapsSphere(b, {0, 1.5f, 0}, 1.0f));  // touching
    EXPECT_FALSE(OverlapsSphere(b, {0, 1.51f, 0}, 1.0f));
    // Turned 90° about Z: the long axis is now Y.
    b.axes = glm::mat3(glm::vec3(0, 1, 0), glm::vec3(-1, 0, 0), glm::vec3(0, 0, 1));
    // The reach is now 2 along Y and 1.5 along X. Were the axes ignored, both this check and the
    // next would come out the other way round.
    EXPECT_TRUE(OverlapsSphere(b, {0, 1.9f, 0}, 1.0f));
    EXPECT_FALSE(OverlapsSphere(b, {1.6f, 0, 0}, 1.0f));
    // The capsule's top is at 1 + 0.5, so the limit is 2.5.
    EXPECT_TRUE(OverlapsSphere(Pill({0, -1, 0}, {0, 1, 0}, 0.5f), {0, 2.4f, 0}, 1.0f));
    EXPECT_FALSE(OverlapsSphere(Pill({0, -1, 0}, {0, 1, 0}, 0.5f), {0, 2.6f, 0}, 1.0f));
}

}  // namespace
}  // namespace eng::physics::shapes
