// CameraAxisLock: pins chosen axes after the body stage and nothing else.
#include <gtest/gtest.h>

#include "VcamFixture.h"
#include "camera/CameraAxisLock.h"
#include "vcam/FollowBody.h"
#include "vcam/LookAtAim.h"
#include "vcam/PerlinNoise.h"

using namespace eng;
using vcamtest::VcamScene;

// Sets up a camera that follows and looks at a target at (1, 2, 3) from an offset of (0, 0, -10),
// so the unlocked position is (1, 2, -7). The pinned values 10, 20 and 30 differ from it on each
// axis, which makes a wrongly pinned axis visible.
class AxisLock : public VcamScene {
  protected:
    vcam::VirtualCamera* cam = nullptr;
    CameraAxisLock* lock = nullptr;
    Transform* target = nullptr;

    void SetUp() override {
        // The base fixture's setup goes first, before any camera or target is added to its scene.
        VcamScene::SetUp();
        target = &world.Create("Target").transform();
        target->SetPosition({1, 2, 3});
        cam = &AddCamera("Cam", 10);
        cam->follow = target;
        cam->lookAt = target;
        auto* body = cam->gameObject().AddComponent<vcam::FollowBody>();
        body->followOffset = {0, 0, -10};
        // With no damping the body reaches its place within a single step, so positions can be
        // compared exactly.
        body->damping = Vec3(0.0f);
        cam->gameObject().AddComponent<vcam::LookAtAim>()->damping = 0;
        lock = cam->gameObject().AddComponent<CameraAxisLock>();
        lock->m_XPosition = 10;
        lock->m_YPosition = 20;
        lock->m_ZPosition = 30;
    }
};

TEST_F(AxisLock, PinsTheChosenAxesOnly) {
    struct Row {
        bool x, y, z;
        Vec3 expected;
    };
    const Row rows[] = {
        {false, false, false, {1, 2, -7}}, {true, false, false, {10, 2, -7}},
        {false, true, false, {1, 20, -7}}, {false, false, true, {1, 2, 30}},
        {true, true, true, {10, 20, 30}},
    };
    // The rows share one camera, so they also show that releasing an axis returns it to the
    // followed position: x goes from 10 back to 1 in the third row.
    for (const Row& r : rows) {
        lock->lockX = r.x;
        lock->lockY = r.y;
        lock->lockZ = r.z;
        world.Step();
        EXPECT_EQ(shownPosition(), r.expected) << r.x << r.y << r.z;
        // The aim stage runs after the lock and looks at the target from the pinned position.
        Vec3 forward = shownRotation() * Vec3(0, 0, 1);
        EXPECT_LT(math::Angle(forward, Vec3(1, 2, 3) - r.expected), 0.01f);
    }
}

TEST_F(AxisLock, DisabledLeavesTheCameraUntouched) {
    lock->lockX = lock->lockY = lock->lockZ = true;
    lock->SetEnabled(false);
    world.Step();
    EXPECT_EQ(shownPosition(), Vec3(1, 2, -7));
}

TEST_F(AxisLock, LaterCorrectionsStillApplyOnTopOfThePinnedPosition) {
    lock->lockY = true;
    auto* noise = cam->gameObject().AddComponent<vcam::PerlinNoise>();
    noise->channels = {{3.0f, {0.0f, 0.7f, 0.0f}, {0, 0, 0}}};
    bool moved = false;
    for (int i = 0; i < 30; ++i) {
        world.Step();
        // The raw position keeps the pinned height, while the shown one also includes the noise
        // added later.
        EXPECT_EQ(cam->state().rawPosition.y, 20.0f);
        // The result is gathered over 30 steps, because the noise may be at zero in any single
        // one.
        moved |= shownPosition().y != 20.0f;
    }
    EXPECT_TRUE(moved);
}
