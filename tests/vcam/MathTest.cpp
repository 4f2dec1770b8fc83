// The pure parts of the virtual cameras: noise, blend curves, damping, impulse signals.
#include <gtest/gtest.h>

#include <cmath>

#include "vcam/BlendCurve.h"
#include "vcam/CameraState.h"
#include "vcam/ImpulseSignal.h"
#include "vcam/Perlin.h"

using namespace eng;
using namespace eng::vcam;

// Calls the camera maths directly with plain values, without a world or frame loop, so a failure
// points at a formula and not at the stages that use it. The checks cover what smooth camera
// motion needs: bounded noise without jumps, blends that hit their ends exactly, damping that
// doesn't depend on the step size, and signals that vanish outside their duration. The tests share
// no state.
TEST(Perlin, ZeroOnTheLatticeBoundedAndSmoothBetween) {
    for (int i = -50; i <= 50; ++i) EXPECT_EQ(Perlin(static_cast<float>(i), 3), 0.0f) << i;
    float lo = 0, hi = 0, prev = Perlin(-20.0f);
    const float step = 1.0f / 512.0f;
    // A step of 1/512 is exact in a float, so the sum doesn't drift. Starting below zero covers
    // the cells where truncating and flooring differ.
    for (float x = -20.0f + step; x < 20.0f; x += step) {
        float v = Perlin(x);
        ASSERT_LE(std::fabs(v), 1.0f) << x;
        // Slopes are at most 1 per unit before the scale of 2: no jumps anywhere.
        ASSERT_LT(std::fabs(v - prev), 8.0f * step) << x;
        lo = std::fmin(lo, v);
        hi = std::fmax(hi, v);
        prev = v;
    }
    // A constant zero would pass the checks above; these two demand a real swing both ways.
    EXPECT_LT(lo, -0.4f);
    EXPECT_GT(hi, 0.4f);
}

TEST(Perlin, DeterministicPerSeedAndDifferentAcrossSeeds) {
    // Counted instead of required at each point, because two seeds may agree here and there.
    int differing = 0;
    for (int i = 0; i < 64; ++i) {
        float x = 0.37f + i * 0.71f;
        EXPECT_EQ(Perlin(x, 7), Perlin(x, 7));
        if (Perlin(x, 7) != Perlin(x, 8)) ++differing;
    }
    EXPECT_GT(differing, 56);
}

TEST(BlendCurve, EndsExactlyAndEasesInOut) {
    struct Row {
        BlendStyle style;
        float t, expected;
    };
    // Times outside 0 to 1 are clamped, as -1 and 7 show. The ease at 0.25 is 0.25 * 0.25 * (3 -
    // 0.5) = 0.15625, and a cut is complete at t = 0.
    const Row rows[] = {
        {BlendStyle::EaseInOut, -1.0f, 0.0f}, {BlendStyle::EaseInOut, 0.0f, 0.0f},
        {BlendStyle::EaseInOut, 0.5f, 0.5f},  {BlendStyle::EaseInOut, 0.25f, 0.15625f},
        {BlendStyle::EaseInOut, 1.0f, 1.0f},  {BlendStyle::EaseInOut, 7.0f, 1.0f},
        {BlendStyle::Linear, 0.25f, 0.25f},   {BlendStyle::Linear, 1.0f, 1.0f},
        {BlendStyle::Cut, 0.0f, 1.0f},
    };
    for (const Row& r : rows)
        EXPECT_FLOAT_EQ(EvaluateBlend(r.style, r.t), r.expected)
            << static_cast<int>(r.style) << " t=" << r.t;
    // Slow at both ends: less progress in the first tenth than linear, symmetric about 0.5.
    EXPECT_LT(EvaluateBlend(BlendStyle::EaseInOut, 0.1f), 0.05f);
    // The pair is 0.972 and 0.028, which add up to 1.
    EXPECT_NEAR(EvaluateBlend(BlendStyle::EaseInOut, 0.9f),
                1.0f - EvaluateBlend(BlendStyle::EaseInOut, 0.1f), 1e-6f);
}

TEST(BlendStates, EndpointsAreTheStatesThemselves) {
    CameraState a, b;
    a.rawPosition = {1, 2, 3};
    // A non-zero correction makes the first check fail if the blend carries only the raw position.
    a.positionCorrection = {0.1f, 0, 0};
    a.fieldOfView = 40;
    // Values like -7.3 have no exact float form, so a plain a + (b - a) * t could miss b by a
    // rounding step at t = 1. The exact comparisons below would catch it.
    b.rawPosition = {-7.3f, 0.1f, 9.9f};
    b.rawOrientation = math::Euler(10, 80, 5);
    b.fieldOfView = 70;
    CameraState s0 = BlendStates(a, b, 0.0f), s1 = BlendStates(a, b, 1.0f);
    EXPECT_EQ(s0.finalPosition(), a.finalPosition());
    EXPECT_EQ(s1.finalPosition(), b.finalPosition());
    EXPECT_EQ(s1.finalOrientation(), b.finalOrientation());
    EXPECT_EQ(s1.fieldOfView, 70.0f);
    CameraState mid = BlendStates(a, b, 0.5f);
    EXPECT_NEAR(mid.fieldOfView, 55.0f, 1e-5f);
    Vec3 expected = (a.finalPosition() + b.finalPosition()) * 0.5f;
    EXPECT_NEAR(glm::length(mid.finalPosition() - expected), 0.0f, 1e-5f);
    // The first state keeps the identity orientation, so half-way leaves half the full angle to
    // go.
    EXPECT_NEAR(math::Angle(mid.finalOrientation(), b.finalOrientation()),
                0.5f * math::Angle(Quat(1, 0, 0, 0), b.rawOrientation), 0.05f);
}

TEST(DampFraction, CoversNinetyNinePercentInTheDampTime) {
    // No damp time means the whole distance at once, and so does a negative time step.
    EXPECT_EQ(DampFraction(0.0f, 0.016f), 1.0f);
    EXPECT_EQ(DampFraction(1.0f, -1.0f), 1.0f);
    EXPECT_NEAR(DampFraction(1.0f, 1.0f), 0.99f, 1e-5f);
    // Frame-rate independent: 60 small steps cover what one big step covers.
    float remaining = 1.0f;
    // The remainders multiply: one second is two damp times, which leaves 0.01 * 0.01 = 0.0001
    // either way.
    for (int i = 0; i < 60; ++i) remaining *= 1.0f - DampFraction(0.5f, 1.0f / 60.0f);
    EXPECT_NEAR(1.0f - remaining, DampFraction(0.5f, 1.0f), 1e-4f);
}

TEST(ImpulseSignal, OscillatesUnderTheAmplitudeAndComesToRest) {
    // The direction has length 3, yet the bound checked below is the amplitude, 2: only its
    // heading counts.
    ImpulseSignal s{0.5f, 2.0f, 10.0f, {0, 0, 3}};
    EXPECT_EQ(s.Evaluate(-0.01f), Vec3(0.0f));
    // The end is exclusive: at exactly the duration the signal is already zero.
    EXPECT_EQ(s.Evaluate(0.5f), Vec3(0.0f));
    EXPECT_EQ(s.Evaluate(9.0f), Vec3(0.0f));
    float firstHalfPeak = 0, secondHalfPeak = 0;
    for (float t = 0; t < 0.5f; t += 0.001f) {
        Vec3 d = s.Evaluate(t);
        ASSERT_EQ(d.x, 0.0f);
        ASSERT_LE(std::fabs(d.z), 2.0f);
        (t < 0.25f ? firstHalfPeak : secondHalfPeak) =
            std::fmax(t < 0.25f ? firstHalfPeak : secondHalfPeak, std::fabs(d.z));
    }
    EXPECT_GT(firstHalfPeak, 1.0f);
    EXPECT_LT(secondHalfPeak, 0.5f * firstHalfPeak);

    ImpulseSignal bump{0.4f, 1.0f, 0.0f, {0, 1, 0}};
    EXPECT_NEAR(bump.Evaluate(0.2f).y, 0.25f, 1e-6f);  // half-way: sin(pi/2) under (1-0.5)^2
    // A zero direction can't be normalised; the result must be zero, not NaN.
    ImpulseSignal still{0.4f, 1.0f, 5.0f, {0, 0, 0}};
    EXPECT_EQ(still.Evaluate(0.1f), Vec3(0.0f));
}
