// Screen framing: the lens that keeps a width in view, the solver that places a camera so that
// boxes fit a part of the screen, and the follow body that frames with it.
#include <gtest/gtest.h>

#include <cmath>

#include "VcamFixture.h"
#include "render/Camera.h"
#include "render/Screen.h"
#include "vcam/Framing.h"
#include "vcam/FollowBody.h"

using namespace eng;
using namespace eng::vcam;
using vcamtest::VcamScene;

namespace {

constexpr float kFov = 50.0f;

/// A flat box (in the plane z = c.z) of half-size h around c.
FramingBox Box(Vec3 c, float h = 0.25f, int priority = 0) {
    FramingBox b;
    b.min = c - Vec3(h, h, 0.0f);
    b.max = c + Vec3(h, h, 0.0f);
    b.priority = priority;
    return b;
}

FramingLens Lens(float aspect, float fov = kFov) {
    FramingLens l;
    l.fieldOfView = fov;
    l.aspect = aspect;
    return l;
}

/// Half the width in view at distance d of a lens (world units).
float HalfWidth(const FramingLens& l, float d) {
    return d * std::tan(l.fieldOfView * 0.5f * math::kDeg2Rad) * l.aspect;
}

}  // namespace

TEST(Framing, TheLensKeepsTheWidthOfItsFitAspectOnNarrowerScreensOnly) {
    struct Row {
        float fitAspect, aspect, expected;
    };
    const float t = std::tan(25.0f * math::kDeg2Rad);
    const Row rows[] = {
        {9.0f / 16.0f, 9.0f / 16.0f, kFov},   // the screen it was made for
        {9.0f / 16.0f, 16.0f / 9.0f, kFov},   // wider: the vertical field holds
        {9.0f / 16.0f, 1.0f, kFov},
        {9.0f / 16.0f, 9.0f / 20.0f, 2.0f * std::atan(t * (9.0f / 16.0f) / (9.0f / 20.0f)) * math::kRad2Deg},
        {9.0f / 16.0f, 9.0f / 21.0f, 2.0f * std::atan(t * (9.0f / 16.0f) / (9.0f / 21.0f)) * math::kRad2Deg},
        {0.0f, 9.0f / 21.0f, kFov},           // no fit asked for
    };
    for (const Row& r : rows) {
        const float fov = FitFieldOfView(kFov, r.fitAspect, r.aspect);
        EXPECT_NEAR(fov, r.expected, 1e-3f) << r.fitAspect << " on " << r.aspect;
        // The horizontal half-field never falls below the fit aspect's.
        if (r.fitAspect > 0.0f) {
            EXPECT_GE(std::tan(fov * 0.5f * math::kDeg2Rad) * r.aspect, t * r.fitAspect - 1e-5f);
        }
    }
    // 9:20 opens to about 60.5 degrees.
    EXPECT_NEAR(FitFieldOfView(kFov, 9.0f / 16.0f, 9.0f / 20.0f), 60.5f, 0.1f);
}

TEST(Framing, TheCameraStaysWhereItIsWhenEverythingFitsAndSlidesAsLittleAsNeeded) {
    const FramingLens lens = Lens(9.0f / 16.0f);
    const SafeArea area{0.05f, 0.05f, 0.95f, 0.8f};
    const Vec3 goal(0, 0, -14);
    // Near the middle: no move at all.
    EXPECT_EQ(FramePosition(goal, lens, area, {Box({0.5f, 0.5f, 0})}, 6.0f), goal);

    // A box far to the right: the camera slides right until its right side touches the edge of
    // the area, and not further; nothing else moves.
    const FramingBox right = Box({5, 0, 0});
    const Vec3 p = FramePosition(goal, lens, area, {right}, 6.0f);
    EXPECT_GT(p.x, 0.0f);
    EXPECT_FLOAT_EQ(p.y, goal.y);
    EXPECT_FLOAT_EQ(p.z, goal.z);
    EXPECT_TRUE(BoxInArea(p, lens, area, right));
    EXPECT_NEAR(5.25f - p.x, (area.right - 0.5f) * 2.0f * HalfWidth(lens, 14.0f), 1e-3f);

    // Above the top of the area (the HUD band lies beyond it): it slides up.
    const FramingBox high = Box({0, 6, 0});
    const Vec3 q = FramePosition(goal, lens, area, {high}, 6.0f);
    EXPECT_GT(q.y, 0.0f);
    EXPECT_TRUE(BoxInArea(q, lens, area, high));
}

TEST(Framing, BoxesWiderThanTheViewMakeTheCameraBackOffByTheLeastThatFits) {
    const FramingLens lens = Lens(9.0f / 16.0f);
    const SafeArea area{0.04f, 0.04f, 0.96f, 0.85f};
    const Vec3 goal(0, 0, -14);
    const std::vector<FramingBox> wide = {Box({-4, 0, 0}), Box({4, 0, 0})};
    const Vec3 p = FramePosition(goal, lens, area, wide, 6.0f);
    EXPECT_LT(p.z, goal.z) << "backed off";
    EXPECT_NEAR(p.x, 0.0f, 1e-3f) << "centred between the two";
    for (const FramingBox& b : wide) EXPECT_TRUE(BoxInArea(p, lens, area, b));
    // A little less back-off would not do.
    EXPECT_FALSE(BoxInArea(p + Vec3(0, 0, 0.05f), lens, area, wide[0]) &&
                 BoxInArea(p + Vec3(0, 0, 0.05f), lens, area, wide[1]));
}

TEST(Framing, WhatCannotFitEvenBackedOffIsLetGoFromTheLeastImportant) {
    const FramingLens lens = Lens(9.0f / 16.0f);
    const SafeArea area{0.04f, 0.04f, 0.96f, 0.85f};
    const Vec3 goal(0, 0, -14);
    const FramingBox head = Box({0, 0, 0}, 0.25f, 0);
    const FramingBox piece = Box({2, 1, 0}, 0.5f, 1);
    const FramingBox faraway = Box({60, 0, 0}, 0.5f, 2);
    const Vec3 p = FramePosition(goal, lens, area, {head, piece, faraway}, 6.0f);
    EXPECT_TRUE(BoxInArea(p, lens, area, head));
    EXPECT_TRUE(BoxInArea(p, lens, area, piece));
    EXPECT_FALSE(BoxInArea(p, lens, area, faraway));
    EXPECT_EQ(p, FramePosition(goal, lens, area, {head, piece}, 6.0f)) << "framed as if it were not there";
    // Two boxes of the most important kind that cannot fit: the camera shows the middle.
    const Vec3 m = FramePosition(goal, lens, area, {Box({-60, 0, 0}), Box({60, 0, 0})}, 6.0f);
    EXPECT_NEAR(m.x, 0.0f, 1e-3f);
    EXPECT_FLOAT_EQ(m.z, goal.z - 6.0f);
}

TEST(Framing, ABoxThatMayNotMakeTheCameraBackOffIsFramedBySlidingOrNotAtAll) {
    const FramingLens lens = Lens(9.0f / 16.0f);
    const SafeArea area{0.04f, 0.04f, 0.96f, 0.85f};
    const Vec3 goal(0, 0, -14);
    const FramingBox head = Box({0, 0, 0}, 0.25f, 0);
    FramingBox held = Box({-2.5f, 0, 0}, 0.5f, 3);
    held.backOff = false;
    // Within a slide: framed, at the same distance.
    const Vec3 slid = FramePosition(goal, lens, area, {head, held}, 6.0f);
    EXPECT_TRUE(BoxInArea(slid, lens, area, held));
    EXPECT_FLOAT_EQ(slid.z, goal.z);
    // Only backing off would show it: let go, the picture stays as large as it was.
    held = Box({-7, 0, 0}, 0.5f, 3);
    held.backOff = false;
    const Vec3 kept = FramePosition(goal, lens, area, {head, held}, 6.0f);
    EXPECT_EQ(kept, goal);
    // Beside boxes that do back the camera off, it is framed from where they put the camera.
    const std::vector<FramingBox> wide = {head, Box({4, 0, 0}, 0.25f, 1), held};
    const Vec3 p = FramePosition(goal, lens, area, wide, 6.0f);
    EXPECT_EQ(p, FramePosition(goal, lens, area, {wide[0], wide[1]}, 6.0f));
}

TEST(Framing, AnInsetKeepsRoomBetweenABoxAndTheEdge) {
    const FramingLens lens = Lens(9.0f / 16.0f);
    const SafeArea area{0.0f, 0.0f, 1.0f, 1.0f};
    FramingBox b = Box({5, 0, 0});
    const Vec3 plain = FramePosition(Vec3(0, 0, -14), lens, area, {b}, 0.0f);
    b.inset = 0.1f;
    const Vec3 inset = FramePosition(Vec3(0, 0, -14), lens, area, {b}, 0.0f);
    EXPECT_NEAR(inset.x - plain.x, 0.1f * 2.0f * HalfWidth(lens, 14.0f), 1e-3f);
    EXPECT_TRUE(BoxInArea(inset, lens, area, b));
    EXPECT_FALSE(BoxInArea(plain, lens, area, b));
}

using FramedFollow = VcamScene;

TEST_F(FramedFollow, ASoftBoxIsReachedWithTheDampingAHardOneAtOnce) {
    render::SetScreenSize(540, 960);
    auto& target = world.Create("Target");
    auto& cam = AddCamera("Cam", 10);
    cam.fieldOfView = kFov;
    cam.follow = &target.transform();
    auto* body = cam.gameObject().AddComponent<FollowBody>();
    body->followOffset = {0, 0, -14};
    body->damping = Vec3(0.5f);
    body->safeArea = {0.05f, 0.05f, 0.95f, 0.95f};
    world.Step();
    ASSERT_EQ(shownPosition(), Vec3(0, 0, -14));
    const FramingLens lens = Lens(540.0f / 960.0f);

    // A piece far right appears: the camera moves towards it over the damping time.
    body->framing = {Box({6, 0, 0}, 0.5f, 1)};
    world.Step();
    EXPECT_FALSE(BoxInArea(shownPosition(), lens, body->safeArea, body->framing[0]));
    // Damping closes in on the edge of the area without quite reaching it: a hair of room.
    const SafeArea nearly{0.045f, 0.045f, 0.955f, 0.955f};
    for (int i = 0; i < 60; ++i) world.Step();
    EXPECT_TRUE(BoxInArea(shownPosition(), lens, nearly, body->framing[0]));

    // The same box, hard: in view from the first frame on.
    body->framing = {};
    for (int i = 0; i < 60; ++i) world.Step();
    FramingBox hard = Box({-6, 0, 0}, 0.5f, 0);
    hard.hard = true;
    body->framing = {hard};
    world.Step();
    EXPECT_TRUE(BoxInArea(shownPosition(), lens, body->safeArea, hard));
}

TEST_F(FramedFollow, TheLensWidensOnTallScreensAndTheShownWidthStaysTheSame) {
    auto& target = world.Create("Target");
    auto& cam = AddCamera("Cam", 10);
    cam.fieldOfView = kFov;
    cam.fitAspect = 9.0f / 16.0f;
    cam.follow = &target.transform();
    cam.gameObject().AddComponent<FollowBody>()->followOffset = {0, 0, -14};
    Camera* main = mainCam->GetComponent<Camera>();
    // A point at the designed edge of the view stays at the same place across the screen on a
    // 9:16, a 9:20 and a 9:21 phone.
    const float edge = HalfWidth(Lens(9.0f / 16.0f), 14.0f) * 0.9f;
    for (auto [w, h] : {std::pair{540, 960}, std::pair{1080, 2400}, std::pair{1080, 2520}}) {
        render::SetScreenSize(w, h);
        world.Step();
        const Vec3 v = main->WorldToViewportPoint(Vec3(edge, 0, 0));
        EXPECT_NEAR(v.x, 0.95f, 1e-3f) << w << "x" << h;
    }
    // In landscape the vertical field stays as made.
    render::SetScreenSize(1920, 1080);
    world.Step();
    EXPECT_FLOAT_EQ(main->fieldOfView, kFov);
}
