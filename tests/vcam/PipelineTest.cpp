// A virtual camera's pipeline: body, aim and noise stages, and the extensions between them.
#include <gtest/gtest.h>

#include <cmath>

#include "VcamFixture.h"
#include "vcam/CameraExtension.h"
#include "vcam/FollowBody.h"
#include "vcam/LookAtAim.h"
#include "vcam/PerlinNoise.h"

using namespace eng;
using namespace eng::vcam;
using vcamtest::VcamScene;

namespace {

/// Records the stages it sees and the raw position after each; can move the camera.
struct StageProbe : CameraExtension {
    // Filled in step with positions, so the same index in both lists belongs to one call.
    std::vector<CameraStage> stages;
    std::vector<Vec3> positions;
    Vec3 pushAfterAim{0.0f};
    // Records before it pushes: the Aim entry shows the position without the push, and Noise is
    // the first to show it.
    void PostPipelineStage(VirtualCamera&, CameraStage stage, CameraState& state, float) override {
        stages.push_back(stage);
        positions.push_back(state.rawPosition);
        if (stage == CameraStage::Aim) state.rawPosition += pushAfterAim;
    }
};

}  // namespace

using Pipeline = VcamScene;

TEST_F(Pipeline, FollowWithoutDampingKeepsTheOffsetExactly) {
    auto& target = world.Create("Target");
    target.transform().SetPosition({3, 1, 2});
    auto& cam = AddCamera("Cam", 10);
    cam.follow = &target.transform();
    auto* body = cam.gameObject().AddComponent<FollowBody>();
    body->followOffset = {0, 2, -5};
    body->damping = Vec3(0.0f);
    world.Step();
    // Target (3, 1, 2) plus offset (0, 2, -5). With no damping the sum is reached in one frame,
    // and whole numbers this small add without rounding.
    EXPECT_EQ(shownPosition(), Vec3(3, 3, -3));
    target.transform().SetPosition({-4, 0, 8});
    world.Step();
    EXPECT_EQ(shownPosition(), Vec3(-4, 2, 3));

    // Bound to the target, the offset turns with it.
    body->bindingMode = FollowBinding::LockToTarget;
    // A quarter turn about y carries the offset (0, 2, -5) to (-5, 2, 0); added to the target at
    // (-4, 0, 8) that gives (-9, 2, 8).
    target.transform().SetRotation(math::Euler(0, 90, 0));
    world.Step();
    EXPECT_LT(glm::length(shownPosition() - Vec3(-9, 2, 8)), 1e-4f);
}

TEST_F(Pipeline, DampedFollowSnapsFirstThenLagsPerAxisAndSettles) {
    auto& target = world.Create("Target");
    auto& cam = AddCamera("Cam", 10);
    cam.follow = &target.transform();
    auto* body = cam.gameObject().AddComponent<FollowBody>();
    body->followOffset = {0, 0, -10};
    // One damp time per axis: y has none and must arrive at once, while x and z take half a second
    // to cover 99%.
    body->damping = {0.5f, 0.0f, 0.5f};
    world.Step();
    EXPECT_EQ(shownPosition(), Vec3(0, 0, -10));  // no previous frame: snap

    target.transform().SetPosition({4, 4, 0});
    world.Step();
    Vec3 p = shownPosition();
    EXPECT_EQ(p.y, 4.0f);  // undamped axis
    EXPECT_GT(p.x, 0.0f);
    // One frame covers 1 - 0.01^(1/30), about 0.14, of the 4 units, so x is near 0.57.
    EXPECT_LT(p.x, 1.0f);
    EXPECT_EQ(p.z, -10.0f);
    world.Advance(0.5f);
    EXPECT_NEAR(shownPosition().x, 4.0f, 0.04f + 1e-4f);  // 99% of the way in the damp time
    world.Advance(2.0f);
    EXPECT_NEAR(shownPosition().x, 4.0f, 1e-4f);
}

TEST_F(Pipeline, AimLooksAtItsTargetOrKeepsItsRotation) {
    auto& target = world.Create("Target");
    target.transform().SetPosition({10, 0, 10});
    // Starts facing away from the target, so the camera can't seem to aim before the stage is
    // added.
    auto& cam = AddCamera("Cam", 10, {0, 0, 0}, math::Euler(0, 180, 0));
    world.Step();
    EXPECT_LT(math::Angle(shownRotation(), math::Euler(0, 180, 0)), 1e-3f);  // no aim stage

    cam.lookAt = &target.transform();
    auto* aim = cam.gameObject().AddComponent<LookAtAim>();
    aim->damping = 0;
    world.Step();
    Vec3 forward = shownRotation() * Vec3(0, 0, 1);
    // The camera sits at the origin, so the direction to the target is the diagonal (1, 0, 1).
    EXPECT_LT(math::Angle(forward, Vec3(1, 0, 1)), 0.01f);

    aim->damping = 1.0f;
    // Swings the target through 90 degrees as seen from the camera. With a damp time of 1 s one
    // frame turns only a small part of that, which leaves far more than 30 degrees.
    target.transform().SetPosition({-10, 0, 10});
    world.Step();
    forward = shownRotation() * Vec3(0, 0, 1);
    EXPECT_GT(math::Angle(forward, Vec3(-1, 0, 1)), 30.0f);  // still turning
    // Three damp times leave about a millionth of the turn.
    world.Advance(3.0f);
    forward = shownRotation() * Vec3(0, 0, 1);
    EXPECT_LT(math::Angle(forward, Vec3(-1, 0, 1)), 0.05f);
}

TEST_F(Pipeline, NoiseAtAmplitudeZeroLeavesThePoseUntouched) {
    auto& still = AddCamera("Still", 10, {1, 2, 3}, math::Euler(10, 20, 0));
    auto* noise = still.gameObject().AddComponent<PerlinNoise>();
    noise->amplitudeGain = 0;
    for (int i = 0; i < 30; ++i) {
        world.Step();
        // Compared exactly, without a tolerance: at zero gain the noise may not even add a
        // rounding error.
        ASSERT_EQ(shownPosition(), Vec3(1, 2, 3));
        ASSERT_EQ(shownRotation(), math::Euler(10, 20, 0));
    }
}

TEST_F(Pipeline, NoiseShakesAroundTheRawPoseWithinItsAmplitude) {
    auto& cam = AddCamera("Cam", 10, {1, 2, 3});
    auto* noise = cam.gameObject().AddComponent<PerlinNoise>();
    // Frequency 2, position amplitude 0.5 on x, rotation amplitude 4 about z. The gain of 2
    // doubles both, which gives the limits below: 1 unit sideways and 8 degrees of roll.
    noise->channels = {{2.0f, {0.5f, 0.0f, 0.0f}, {0.0f, 0.0f, 4.0f}}};
    noise->amplitudeGain = 2.0f;
    float maxDx = 0, maxRoll = 0;
    for (int i = 0; i < 120; ++i) {
        world.Step();
        Vec3 d = shownPosition() - Vec3(1, 2, 3);
        // These axes have zero amplitude, so nothing may spill into them.
        ASSERT_LT(std::fabs(d.y) + std::fabs(d.z), 1e-5f);
        ASSERT_LE(std::fabs(d.x), 1.0f + 1e-5f);
        maxDx = std::fmax(maxDx, std::fabs(d.x));
        maxRoll = std::fmax(maxRoll, math::Angle(shownRotation(), Quat(1, 0, 0, 0)));
        // The noise never feeds back: the camera's own pose stays the raw one.
        ASSERT_EQ(cam.transform().position(), Vec3(1, 2, 3));
    }
    // Lower bounds as well, or noise that never moved the camera would pass.
    EXPECT_GT(maxDx, 0.3f);
    EXPECT_GT(maxRoll, 2.0f);
    EXPECT_LE(maxRoll, 8.0f + 1e-3f);
    EXPECT_NEAR(noise->noiseTime(), 119.0f / 60.0f, 1e-3f);  // the first frame has no step
}

TEST_F(Pipeline, ExtensionsRunAfterEveryStageAndCanChangeTheState) {
    auto& target = world.Create("Target");
    target.transform().SetPosition({0, 0, 5});
    auto& cam = AddCamera("Cam", 10);
    cam.follow = &target.transform();
    auto* body = cam.gameObject().AddComponent<FollowBody>();
    body->damping = Vec3(0.0f);
    // Cancels the target's z of 5, so the body stage lands on the origin and a later offset can
    // only come from the probe.
    body->followOffset = {0, 0, -5};
    auto* probe = cam.gameObject().AddComponent<StageProbe>();
    probe->pushAfterAim = {0, 1, 0};
    world.Step();
    // The camera has no aim or noise component, yet extensions are still called for those stages,
    // in this order.
    std::vector<CameraStage> order{CameraStage::Body, CameraStage::Aim, CameraStage::Noise,
                                   CameraStage::Finalize};
    EXPECT_EQ(probe->stages, order);
    EXPECT_EQ(probe->positions[0], Vec3(0, 0, 0));  // after the body stage
    EXPECT_EQ(probe->positions[2], Vec3(0, 1, 0));  // the change after aim is seen downstream
    EXPECT_EQ(shownPosition(), Vec3(0, 1, 0));

    probe->SetEnabled(false);
    // Drops the first frame's records, so an empty list proves the disabled probe wasn't called.
    probe->stages.clear();
    world.Step();
    EXPECT_TRUE(probe->stages.empty());
    // The undamped body places the camera afresh from its target, so the earlier push leaves no
    // trace.
    EXPECT_EQ(shownPosition(), Vec3(0, 0, 0));
}
