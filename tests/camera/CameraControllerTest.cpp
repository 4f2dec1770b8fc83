// CameraController: priorities, follow targets, and the lazy instance lookup.
#include <gtest/gtest.h>

#include "VcamFixture.h"
#include "camera/CameraController.h"
#include "vcam/FollowBody.h"

using namespace eng;
using vcamtest::VcamScene;

// Drives a CameraController over three virtual cameras standing at x = 0, 1 and 2, so a position
// read back tells which one is shown. SetUp enters each camera both in the controller and in the
// local list, through which the tests read the priorities and targets the controller wrote. Those
// writes are checked straight after the call; the world is stepped before the brain's choice or
// the shown position is read.
class Controller : public VcamScene {
  protected:
    CameraController* controller = nullptr;
    std::vector<vcam::VirtualCamera*> cams;

    void SetUp() override {
        // This override hides the base SetUp from gtest, so it is called by hand, and before any
        // camera is added.
        VcamScene::SetUp();
        controller = world.Create("GameController").AddComponent<CameraController>();
        for (int i = 0; i < 3; ++i) {
            // The starting priority 10 appears in no expected row, so a camera the controller
            // skipped would show up as 10.
            cams.push_back(&AddCamera("Cam" + std::to_string(i), 10, {float(i), 0, 0}));
            controller->cams.emplace_back(cams.back());
        }
    }
    std::vector<int> priorities() const {
        std::vector<int> p;
        for (auto* c : cams) p.push_back(c->priority);
        return p;
    }
};

TEST_F(Controller, SetActiveCameraGivesOnePriorityOneAndTheRestZero) {
    struct Row {
        int index;
        std::vector<int> expected;
    };
    // The rows run in order on one controller, so each starts from the result before it: the row
    // for index 0 also has to lower camera 1 again. Indices -1 and 3 lie outside 0..2, match no
    // camera and leave all three at zero.
    const Row rows[] = {
        {1, {0, 1, 0}}, {0, {1, 0, 0}}, {2, {0, 0, 1}}, {-1, {0, 0, 0}}, {3, {0, 0, 0}},
    };
    for (const Row& r : rows) {
        controller->SetActiveCamera(r.index);
        EXPECT_EQ(priorities(), r.expected) << "index " << r.index;
    }
    // Without blending the change is complete after one step, so the position is exactly that of
    // camera 1 and not a point on the way to it.
    brain->defaultBlendTime = 0;
    controller->SetActiveCamera(1);
    world.Step();
    EXPECT_EQ(brain->activeCamera(), cams[1]);
    EXPECT_EQ(shownPosition(), Vec3(1, 0, 0));
}

TEST_F(Controller, SetTargetChangesOnlyTheFollowTargets) {
    auto& keep = world.Create("Keep").transform();
    auto& head = world.Create("Head").transform();
    auto& other = world.Create("Other").transform();
    // One camera has a look-at target beforehand and the others have none, so the test sees both
    // that an existing one is kept and that the second argument is not written to an empty one.
    cams[0]->lookAt = &keep;
    controller->SetTarget(&head, &other);
    for (auto* c : cams) EXPECT_EQ(c->follow.get(), &head);
    EXPECT_EQ(cams[0]->lookAt.get(), &keep);
    EXPECT_EQ(cams[1]->lookAt.get(), nullptr);
    controller->SetTarget(nullptr, nullptr);
    for (auto* c : cams) EXPECT_FALSE(c->follow);
}

TEST_F(Controller, InstanceIsFoundCachedAndLookedUpAgainOnceDestroyed) {
    EXPECT_EQ(CameraController::instance(), controller);
    auto* second = world.Create("Second").AddComponent<CameraController>();
    EXPECT_EQ(CameraController::instance(), controller);  // cached
    // Destroyed at once rather than at the end of a frame, so the cached reference is already dead
    // at the next lookup.
    DestroyImmediate(controller->gameObject());
    EXPECT_EQ(CameraController::instance(), second);
    second->gameObject().SetActive(false);
    EXPECT_EQ(CameraController::instance(), second);  // the cache still holds a live object
    DestroyImmediate(second->gameObject());
    EXPECT_EQ(CameraController::instance(), nullptr);
}

TEST_F(Controller, TheMainCameraFollowsTheHeadAfterSetTarget) {
    for (auto* c : cams) {
        auto* body = c->gameObject().AddComponent<vcam::FollowBody>();
        body->followOffset = {0, 3, -8};
        // With no damping the camera reaches its goal within one step: head (2, 1, 40) plus offset
        // (0, 3, -8) gives (2, 4, 32). The cameras share target, offset and priority, so the
        // result is the same whichever is live.
        body->damping = Vec3(0.0f);
    }
    auto& head = world.Create("Head").transform();
    head.SetPosition({2, 1, 40});
    controller->SetTarget(&head, nullptr);
    world.Step();
    EXPECT_EQ(shownPosition(), Vec3(2, 4, 32));
    head.SetPosition({2, 6, 50});
    world.Step();
    EXPECT_EQ(shownPosition(), Vec3(2, 9, 42));
}
