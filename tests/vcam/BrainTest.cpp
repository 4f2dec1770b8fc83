// The brain: which virtual camera is live, how it blends, what it writes to the main camera.
#include <gtest/gtest.h>

#include "VcamFixture.h"

using namespace eng;
using namespace eng::vcam;
using vcamtest::VcamScene;

using Brain = VcamScene;

// Adds cameras with chosen priorities, steps the world and reads back which one the brain made
// live and what pose reached the main camera. A change of priority, enabled state or lifetime
// shows only after a step, because the brain chooses during the frame. With no blend the new pose
// appears at once; during a blend activeCamera() already names the new camera while the shown pose
// is still travelling.
TEST_F(Brain, ShowsTheHighestPriorityTiesGoingToTheLastActivated) {
    auto& low = AddCamera("Low", 5, {1, 0, 0});
    auto& high = AddCamera("High", 20, {2, 0, 0});
    auto& tie = AddCamera("Tie", 20, {3, 0, 0});
    brain->defaultBlendTime = 0;
    world.Step();
    EXPECT_EQ(brain->activeCamera(), &tie);
    EXPECT_EQ(shownPosition(), Vec3(3, 0, 0));

    // Re-activating the older one of the tie makes it the last activated.
    high.SetEnabled(false);
    high.SetEnabled(true);
    world.Step();
    EXPECT_EQ(brain->activeCamera(), &high);

    // At 0 both former leaders fall below Low's 5.
    high.priority = 0;
    tie.priority = 0;
    world.Step();
    EXPECT_EQ(brain->activeCamera(), &low);

    // The live camera destroyed: the next best takes over.
    Destroy(low.gameObject());
    world.Step();  // destroyed at the end of this frame
    // This step chooses without Low. The other two tie at 0, and High wins because it was
    // activated last.
    world.Step();
    EXPECT_EQ(brain->activeCamera(), &high);
}

TEST_F(Brain, WritesPoseAndFieldOfViewToTheMainCamera) {
    auto& cam = AddCamera("Cam", 10, {4, 5, 6}, math::Euler(0, 90, 0));
    cam.fieldOfView = 35;
    world.Step();
    EXPECT_EQ(shownPosition(), Vec3(4, 5, 6));
    EXPECT_LT(math::Angle(shownRotation(), math::Euler(0, 90, 0)), 1e-3f);
    EXPECT_EQ(mainCam->GetComponent<Camera>()->fieldOfView, 35.0f);
}

TEST_F(Brain, NoCameraLeavesTheMainCameraWhereItIs) {
    mainCam->transform().SetPosition({9, 9, 9});
    world.Step(3);
    // With nothing live the brain must leave the pose set by hand alone instead of writing a
    // default one.
    EXPECT_EQ(brain->activeCamera(), nullptr);
    EXPECT_EQ(shownPosition(), Vec3(9, 9, 9));
}

TEST_F(Brain, BlendEasesInOutAndEndsExactlyOnTheNewCamera) {
    auto& a = AddCamera("A", 10, {0, 0, 0});
    a.fieldOfView = 40;
    auto& b = AddCamera("B", 5, {10, 0, 0}, math::Euler(0, 90, 0));
    b.fieldOfView = 80;
    brain->defaultBlendTime = 1.0f;  // 60 frames
    world.Step();
    ASSERT_EQ(brain->activeCamera(), &a);

    b.priority = 50;
    world.Step();  // the switch: still showing A
    EXPECT_TRUE(brain->isBlending());
    EXPECT_EQ(brain->activeCamera(), &b);
    EXPECT_EQ(shownPosition(), Vec3(0, 0, 0));

    world.Step(6);  // a tenth of the way in time, much less in distance
    // The switch frame showed t = 0, so six more give t = 0.1. The ease yields 0.1 * 0.1 * (3 -
    // 0.2) = 0.028, or x of about 0.28.
    EXPECT_GT(shownPosition().x, 0.0f);
    EXPECT_LT(shownPosition().x, 0.5f);
    world.Step(24);  // half-way
    EXPECT_NEAR(shownPosition().x, 5.0f, 0.05f);
    EXPECT_NEAR(mainCam->GetComponent<Camera>()->fieldOfView, 60.0f, 0.5f);

    // That makes 59 frames since the switch, one short of the 60 the blend takes. The next two
    // pass the end with one to spare for rounding.
    world.Step(29);
    EXPECT_TRUE(brain->isBlending());
    EXPECT_LT(shownPosition().x, 10.0f);
    world.Step(2);
    EXPECT_FALSE(brain->isBlending());
    // These comparisons are exact: a finished blend must leave no interpolation error behind.
    EXPECT_EQ(shownPosition(), b.state().finalPosition());
    EXPECT_EQ(shownRotation(), b.state().finalOrientation());
    EXPECT_EQ(mainCam->GetComponent<Camera>()->fieldOfView, 80.0f);
}

TEST_F(Brain, InterruptedBlendStartsFromThePoseShown) {
    auto& a = AddCamera("A", 10, {0, 0, 0});
    auto& b = AddCamera("B", 5, {10, 0, 0});
    auto& c = AddCamera("C", 1, {0, 10, 0});
    brain->defaultBlendTime = 1.0f;
    world.Step();
    b.priority = 50;
    // The first of these frames is the switch at t = 0, so the other 30 cover half the second.
    world.Step(31);
    Vec3 halfWay = shownPosition();
    ASSERT_NEAR(halfWay.x, 5.0f, 0.2f);
    c.priority = 99;
    world.Step();  // no jump at the interruption
    EXPECT_LT(glm::length(shownPosition() - halfWay), 1e-4f);
    world.Step(61);
    EXPECT_EQ(shownPosition(), Vec3(0, 10, 0));
    (void)a;
}

TEST_F(Brain, CutStyleOrZeroTimeSwitchesAtOnce) {
    // Each pair has one value that rules out a blend: the cut ignores its 2 seconds, and the ease
    // has no time to run.
    for (auto [style, time] : {std::pair{BlendStyle::Cut, 2.0f}, {BlendStyle::EaseInOut, 0.0f}}) {
        brain->defaultBlendStyle = style;
        brain->defaultBlendTime = time;
        auto& a = AddCamera("A", 10, {1, 0, 0});
        world.Step();
        auto& b = AddCamera("B", 11, {2, 0, 0});
        world.Step();
        EXPECT_FALSE(brain->isBlending());
        EXPECT_EQ(shownPosition(), Vec3(2, 0, 0));
        // Removed at once, so the next pass starts without cameras. A leftover B at 11 would
        // outrank the next A at 10, and there would be no switch from A to test.
        DestroyImmediate(a.gameObject());
        DestroyImmediate(b.gameObject());
    }
}
