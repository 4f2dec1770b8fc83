// The polled pointer: button edges, position, axes, touch as button 0, cursor state.
#include <gtest/gtest.h>

#include "core/TestWorld.h"
#include "platform/Input.h"

namespace eng::input {
namespace {

class Pointer : public ::testing::Test {
  protected:
    Pointer() : p(PointerInput::Get()) {}
    struct Frame {
        bool down, up, held;
    };
    Frame Read() { return {GetMouseButtonDown(0), GetMouseButtonUp(0), GetMouseButton(0)}; }
    TestWorld world;
    PointerInput& p;
};

TEST_F(Pointer, ButtonEdgesLastOneFrameAndHeldLastsUntilRelease) {
    struct Step {
        const char* push;  // "d" down, "u" up, "du" both, "" nothing
        bool down, up, held;
    } steps[] = {
        {"", false, false, false}, {"d", true, false, true},   {"", false, false, true},
        {"", false, false, true},  {"u", false, true, false},  {"", false, false, false},
        {"du", true, true, false},                              // press and release in one frame
        {"", false, false, false}, {"u", false, false, false},  // release without press
    };
    int frame = 0;
    for (const Step& s : steps) {
        for (const char* c = s.push; *c; ++c)
            *c == 'd' ? p.PushMouseDown(Vec2(10, 20)) : p.PushMouseUp(Vec2(10, 20));
        world.Step();
        Frame f = Read();
        EXPECT_EQ(f.down, s.down) << "frame " << frame;
        EXPECT_EQ(f.up, s.up) << "frame " << frame;
        EXPECT_EQ(f.held, s.held) << "frame " << frame;
        ++frame;
    }
}

// A press belongs to the scene it began in: one held across a load is not the new scene's,
// nor are events that queued up while the old scene was on screen.
TEST_F(Pointer, ANewSceneSeesNoPressFromBeforeItsFirstFrame) {
    scenes::Register("Next", [] {});
    p.PushMouseDown(Vec2(10, 20));
    world.Step();
    ASSERT_TRUE(Read().held);
    world.Load("Next");
    p.PushMouseUp(Vec2(10, 20));
    world.Step();
    EXPECT_FALSE(Read().up);
    EXPECT_FALSE(Read().held);

    p.PushMouseDown(Vec2(10, 20));  // queued, then the scene changes before it is polled
    world.Load("Next");
    world.Step();
    EXPECT_FALSE(Read().down);

    p.PushMouseDown(Vec2(10, 20));  // a press made in the new scene is seen as usual
    world.Step();
    EXPECT_TRUE(Read().down);
}

TEST_F(Pointer, AClaimedPressAndItsReleaseAreHiddenAndTheNextPressIsNot) {
    p.PushMouseDown(Vec2(10, 20));
    world.Step();
    p.ClaimPress();
    EXPECT_FALSE(Read().down);
    EXPECT_FALSE(Read().held);
    p.PushMouseUp(Vec2(10, 20));
    world.Step();
    EXPECT_FALSE(Read().up);
    p.PushMouseDown(Vec2(10, 20));
    world.Step();
    EXPECT_TRUE(Read().down);
}

TEST_F(Pointer, OnlyButtonZeroExists) {
    p.PushMouseDown(Vec2(0));
    world.Step();
    EXPECT_TRUE(GetMouseButtonDown(0));
    EXPECT_FALSE(GetMouseButtonDown(1));
    EXPECT_FALSE(GetMouseButton(2));
}

TEST_F(Pointer, AxesSumThisFramesMotionAndAreZeroWhenStill) {
    p.PushMouseMove(Vec2(100, 100), Vec2(4, -2));
    p.PushMouseMove(Vec2(106, 99), Vec2(6, -1));
    world.Step();
    EXPECT_FLOAT_EQ(GetAxis("Mouse X"), 10 * p.axisSensitivity);
    EXPECT_FLOAT_EQ(GetAxis("Mouse Y"), -3 * p.axisSensitivity);
    EXPECT_EQ(mousePosition(), Vec3(106, 99, 0));
    world.Step();
    EXPECT_EQ(GetAxis("Mouse X"), 0.0f);
    EXPECT_EQ(GetAxis("Mouse Y"), 0.0f);
    EXPECT_EQ(mousePosition(), Vec3(106, 99, 0));  // the position stays
}

TEST_F(Pointer, UnknownAxisLogsAndReadsZero) {
    EXPECT_EQ(GetAxis("Horizontal"), 0.0f);
    EXPECT_EQ(world.LogCount("Horizontal"), 1);
}

TEST_F(Pointer, FirstTouchIsButtonZeroAndOtherFingersAreIgnored) {
    p.PushTouchDown(7, Vec2(50, 60));
    p.PushTouchDown(8, Vec2(500, 600));  // second finger
    world.Step();
    EXPECT_TRUE(GetMouseButtonDown(0));
    EXPECT_EQ(mousePosition(), Vec3(50, 60, 0));
    EXPECT_EQ(GetAxis("Mouse X"), 0.0f);  // landing is not motion
    p.PushTouchMove(8, Vec2(510, 600), Vec2(10, 0));
    p.PushTouchMove(7, Vec2(55, 60), Vec2(5, 0));
    world.Step();
    EXPECT_EQ(mousePosition(), Vec3(55, 60, 0));
    EXPECT_FLOAT_EQ(GetAxis("Mouse X"), 5 * p.axisSensitivity);
    p.PushTouchUp(8, Vec2(510, 600));
    world.Step();
    EXPECT_TRUE(GetMouseButton(0));
    p.PushTouchUp(7, Vec2(55, 61));
    world.Step();
    EXPECT_TRUE(GetMouseButtonUp(0));
    // After the first finger lifts, the next touch becomes the button.
    p.PushTouchDown(9, Vec2(1, 2));
    world.Step();
    EXPECT_TRUE(GetMouseButtonDown(0));
    EXPECT_EQ(mousePosition(), Vec3(1, 2, 0));
}

TEST_F(Pointer, CursorVisibilityAndLockAreKept) {
    EXPECT_TRUE(cursorVisible());
    SetCursorVisible(false);
    SetCursorLockState(CursorLockMode::Locked);
    EXPECT_FALSE(cursorVisible());
    EXPECT_EQ(cursorLockState(), CursorLockMode::Locked);
}

TEST(PointerWithoutInput, ReadsIdleWhenNoneIsInstalled) {
    TestWorld world;
    EXPECT_FALSE(GetMouseButtonDown(0));
    EXPECT_FALSE(GetMouseButton(0));
    EXPECT_EQ(mousePosition(), Vec3(0));
    EXPECT_EQ(GetAxis("Mouse X"), 0.0f);
    EXPECT_EQ(world.engine().Get<PointerInput>(), nullptr);
}

}  // namespace
}  // namespace eng::input
