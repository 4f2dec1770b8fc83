// Math helpers: each checked against cases worked out by hand.
#include <gtest/gtest.h>

#include "core/Math.h"

using namespace eng;
using namespace eng::math;

namespace {

// Checks the rotation, vector and scalar helpers against small inputs whose results can be worked
// out on paper. Vectors are compared by component within a tolerance, and rotations by the angle
// between them. Angles are in degrees, and with no rotation forward is +Z and up is +Y. Many cases
// sit at the edges, such as parallel or opposite directions, zero length, and steps or fractions
// beyond the end.
void ExpectVec(const Vec3& a, const Vec3& b, float tol = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

// A quaternion and its negation are the same rotation, so components cannot be compared directly;
// the angle between them can.
void ExpectSameRotation(const Quat& a, const Quat& b) { EXPECT_LT(Angle(a, b), 0.01f); }

}  // namespace

// The cases with two angles pin down the order. For (90, 90, 0), X first takes forward to (0, -1,
// 0), which Y leaves alone; Y first would give (1, 0, 0) instead.
TEST(Math, EulerAppliesZThenXThenY) {
    struct Case {
        Vec3 euler;
        Vec3 in;
        Vec3 out;
    } cases[] = {
        {{0, 90, 0}, {0, 0, 1}, {1, 0, 0}},    // yaw turns forward to the right
        {{90, 0, 0}, {0, 0, 1}, {0, -1, 0}},   // pitch down
        {{0, 0, 90}, {1, 0, 0}, {0, 1, 0}},    // roll
        {{90, 90, 0}, {0, 0, 1}, {0, -1, 0}},  // X then Y: forward pitched down stays down
        {{0, 90, 90}, {1, 0, 0}, {0, 1, 0}},   // Z first: right rolls to up, Y leaves up alone
        {{90, 0, 90}, {1, 0, 0}, {0, 0, 1}},   // Z then X: right -> up -> forward
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.euler.x << "," << c.euler.y << "," << c.euler.z);
        ExpectVec(Euler(c.euler) * c.in, c.out);
    }
}

TEST(Math, ToEulerRoundTrips) {
    Vec3 cases[] = {{0, 0, 0}, {10, 20, 30}, {350, 45, 270}, {80, 190, 5}, {0, 0, 270}, {45, 0, 0}};
    for (const Vec3& e : cases) {
        SCOPED_TRACE(testing::Message() << e.x << "," << e.y << "," << e.z);
        Vec3 back = ToEuler(Euler(e));
        // Compares rotations, not angles, since one rotation has several triples: (80, 190, 5) is
        // also (100, 10, 185).
        ExpectSameRotation(Euler(back), Euler(e));
        // Each angle must come back in [0, 360), so -90 reads as 270.
        for (int i = 0; i < 3; ++i) {
            EXPECT_GE(back[i], 0.0f);
            EXPECT_LT(back[i], 360.0f);
        }
    }
    ExpectVec(ToEuler(Euler(10, 20, 30)), {10, 20, 30}, 1e-3f);
    ExpectVec(ToEuler(Euler(0, 0, -90)), {0, 0, 270}, 1e-3f);
}

TEST(Math, LookRotationPointsForwardAlongDirection) {
    struct Case {
        // The last two directions are parallel or nearly parallel to up, where up gives no usable
        // sideways axis. Several are not unit length, and the result must be normalised all the
        // same.
        Vec3 forward, up;
    } cases[] = {{{0, 0, 1}, {0, 1, 0}}, {{1, 0, 0}, {0, 1, 0}}, {{0, 0, -1}, {0, 1, 0}},
                 {{1, 1, 0}, {0, 1, 0}}, {{0, 1, 0}, {0, 1, 0}}, {{0, -3, 0.001f}, {0, 1, 0}}};
    for (const Case& c : cases) {
        Quat q = LookRotation(c.forward, c.up);
        ExpectVec(q * Vec3(0, 0, 1), glm::normalize(c.forward));
        EXPECT_NEAR(glm::length(q), 1.0f, 1e-5f);
    }
    // Up is kept as close as possible.
    ExpectVec(LookRotation({1, 0, 0}, {0, 1, 0}) * Vec3(0, 1, 0), {0, 1, 0});
    // A zero direction has nowhere to point and gives the identity rotation.
    ExpectSameRotation(LookRotation({0, 0, 0}), Quat(1, 0, 0, 0));
}

TEST(Math, FromToRotationIsTheShortestArc) {
    struct Case {
        Vec3 from, to;
        float angle;
    } cases[] = {{{0, 1, 0}, {0, 1, 0}, 0},   {{0, 1, 0}, {1, 0, 0}, 90},
                 {{0, 1, 0}, {0, -1, 0}, 180}, {{1, 0, 0}, {-1, 0, 0}, 180},
                 {{0, 2, 0}, {0, 1, 1}, 45}};
    for (const Case& c : cases) {
        Quat q = FromToRotation(c.from, c.to);
        ExpectVec(q * glm::normalize(c.from), glm::normalize(c.to));
        EXPECT_NEAR(Angle(Quat(1, 0, 0, 0), q), c.angle, 0.01f);
    }
    // The axis is perpendicular to both: a vector along the axis is not moved.
    Quat q = FromToRotation({0, 1, 0}, {1, 0, 0});
    ExpectVec(q * Vec3(0, 0, 1), {0, 0, 1});
}

TEST(Math, RotateTowardsStepsAtMostTheLimit) {
    Quat a = Euler(0, 0, 0), b = Euler(0, 90, 0);
    EXPECT_NEAR(Angle(a, RotateTowards(a, b, 30)), 30.0f, 0.01f);
    ExpectSameRotation(RotateTowards(a, b, 90), b);
    ExpectSameRotation(RotateTowards(a, b, 500), b);  // never past the target
    ExpectSameRotation(RotateTowards(a, b, 0), a);
}

// A step longer than the remaining distance lands on the target: from 5 towards 4 by 2 gives 4,
// not 3. The limit is a distance, so it also works downwards.
TEST(Math, MoveTowards) {
    ExpectVec(MoveTowards(Vec3(0), Vec3(10, 0, 0), 3), {3, 0, 0});
    ExpectVec(MoveTowards(Vec3(0), Vec3(1, 0, 0), 3), {1, 0, 0});
    EXPECT_FLOAT_EQ(MoveTowards(5.0f, 0.0f, 2.0f), 3.0f);
    EXPECT_FLOAT_EQ(MoveTowards(5.0f, 4.0f, 2.0f), 4.0f);
}

// Direction and length are blended apart. In the second case the lengths 2 and 4 meet at 3 while
// the direction turns 45 degrees, giving about (2.12, 2.12, 0).
TEST(Math, VectorSlerpTurnsAlongTheArcAndMovesLengthLinearly) {
    struct Case {
        Vec3 a, b;
        float t;
        Vec3 expected;
    } cases[] = {
        {{1, 0, 0}, {0, 1, 0}, 0.5f, {0.70711f, 0.70711f, 0}},
        {{2, 0, 0}, {0, 4, 0}, 0.5f, Vec3(0.70711f, 0.70711f, 0) * 3.0f},
        {{1, 0, 0}, {0, 0, 3}, 0.0f, {1, 0, 0}},
        {{1, 0, 0}, {0, 0, 3}, 1.0f, {0, 0, 3}},
        {{1, 0, 0}, {0, 0, 3}, 2.0f, {0, 0, 3}},  // clamped
        {{1, 0, 0}, {3, 0, 0}, 0.5f, {2, 0, 0}},  // same direction: only the length moves
    };
    for (const Case& c : cases) ExpectVec(Slerp(c.a, c.b, c.t), c.expected);
    // Opposite directions still travel an arc of constant length.
    Vec3 half = Slerp(Vec3(1, 0, 0), Vec3(-1, 0, 0), 0.5f);
    // A straight blend would pass through zero here. Many arcs join opposite directions, so only
    // the length and the halfway x are fixed, not which way it turns.
    EXPECT_NEAR(glm::length(half), 1.0f, 1e-4f);
    EXPECT_NEAR(half.x, 0.0f, 1e-4f);
}

TEST(Math, QuaternionSlerpAndAngle) {
    Quat a = Euler(0, 0, 0), b = Euler(0, 0, 120);
    EXPECT_NEAR(Angle(a, Slerp(a, b, 0.25f)), 30.0f, 0.01f);
    EXPECT_NEAR(Angle(a, b), 120.0f, 0.01f);
    // The shorter way: 350 degrees apart is 10 degrees apart.
    EXPECT_NEAR(Angle(Euler(0, 350, 0), Euler(0, 0, 0)), 10.0f, 0.01f);
    // From 350 to 10 the short way crosses 0; averaging the plain numbers would give 180.
    ExpectSameRotation(Slerp(Euler(0, 350, 0), Euler(0, 10, 0), 0.5f), Euler(0, 0, 0));
}

// The limit on squared distance means a distance of about 1e-5. Floats near 1 lie roughly 1.2e-7
// apart, so both offsets survive being added to 1.
TEST(Math, ApproximatelyUsesSquaredDistanceBelow1e10) {
    EXPECT_TRUE(Approximately(Vec3(1, 2, 3), Vec3(1, 2, 3)));
    EXPECT_TRUE(Approximately(Vec3(1, 2, 3), Vec3(1 + 5e-6f, 2, 3)));   // 2.5e-11
    EXPECT_FALSE(Approximately(Vec3(1, 2, 3), Vec3(1 + 2e-5f, 2, 3)));  // 4e-10
}

TEST(Math, ScalarHelpers) {
    // The result is signed and takes the short way round: 10 - 350 = -340, which is +20.
    EXPECT_FLOAT_EQ(DeltaAngle(350, 10), 20);
    EXPECT_FLOAT_EQ(DeltaAngle(10, 350), -20);
    EXPECT_FLOAT_EQ(Repeat(7.5f, 3.0f), 1.5f);
    // Stays in [0, 3) for negative input, where fmod would return -1.
    EXPECT_FLOAT_EQ(Repeat(-1.0f, 3.0f), 2.0f);
    EXPECT_FLOAT_EQ(InverseLerp(2, 4, 3), 0.5f);
    // An empty range gives 0 instead of a division by zero.
    EXPECT_FLOAT_EQ(InverseLerp(2, 2, 3), 0.0f);
    // The fraction is clamped to 1, so the result is 10 and not 15.
    EXPECT_FLOAT_EQ(Lerp(0.0f, 10.0f, 1.5f), 10.0f);
}
