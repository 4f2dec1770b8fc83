// Impulses: a source fires, listening cameras are displaced, and the displacement dies out.
#include <gtest/gtest.h>

#include "VcamFixture.h"
#include "vcam/ImpulseListener.h"
#include "vcam/ImpulseSource.h"

using namespace eng;
using namespace eng::vcam;
using vcamtest::VcamScene;

// Fires impulses and measures how far they push the shown pose away from the camera's rest
// position at (0, 0, -10). The set-up makes one source, with a half-second signal along y, and one
// camera with a listener, then steps once so that the camera is live before a shot. The tests then
// fire, step at 60 frames a second and compare the shown position with the rest position.
class Impulse : public VcamScene {
  protected:
    ImpulseSource* source = nullptr;
    VirtualCamera* cam = nullptr;

    void SetUp() override {
        // Must come first: the world and AddCamera used below belong to the base fixture.
        VcamScene::SetUp();
        source = world.Create("Player").AddComponent<ImpulseSource>();
        source->duration = 0.5f;
        source->amplitude = 1.0f;
        source->frequency = 6.0f;
        source->direction = {0, 1, 0};
        cam = &AddCamera("Cam", 10, {0, 0, -10});
        cam->gameObject().AddComponent<ImpulseListener>();
        world.Step();
    }
};

TEST_F(Impulse, DisplacesTheListenerAndDecaysToRest) {
    source->GenerateImpulse();
    float earlyPeak = 0, latePeak = 0;
    for (int i = 0; i < 30; ++i) {  // the half second of the signal
        world.Step();
        Vec3 d = shownPosition() - Vec3(0, 0, -10);
        ASSERT_EQ(d.x, 0.0f);
        ASSERT_LE(std::fabs(d.y), 1.0f);
        (i < 15 ? earlyPeak : latePeak) = std::fmax(i < 15 ? earlyPeak : latePeak, std::fabs(d.y));
        ASSERT_EQ(cam->transform().position(), Vec3(0, 0, -10));  // never fed back
    }
    EXPECT_GT(earlyPeak, 0.4f);
    EXPECT_LT(latePeak, earlyPeak * 0.5f);
    // Frame 31 lies past the 0.5 s signal, so the pose is exactly at rest and the system has
    // dropped the impulse.
    world.Step();
    EXPECT_EQ(shownPosition(), Vec3(0, 0, -10));
    EXPECT_EQ(Engine::Current().Get<VcamSystem>()->activeImpulses(), 0u);
}

TEST_F(Impulse, VelocityForceAndGainScaleIt) {
    // Fires once and returns the largest displacement. Its 31 frames outlast the 30-frame signal,
    // so consecutive shots don't add up.
    auto peak = [&](auto fire) {
        fire();
        float p = 0;
        for (int i = 0; i < 31; ++i) {
            world.Step();
            p = std::fmax(p, glm::length(shownPosition() - Vec3(0, 0, -10)));
        }
        return p;
    };
    float base = peak([&] { source->GenerateImpulse(); });
    EXPECT_NEAR(peak([&] { source->GenerateImpulseWithForce(2.0f); }), 2 * base, 1e-4f);
    // This shot pushes along x instead of y; peak() measures length, so the results stay
    // comparable.
    EXPECT_NEAR(peak([&] { source->GenerateImpulse(Vec3(3, 0, 0)); }), 3 * base, 1e-4f);
    cam->GetComponent<ImpulseListener>()->gain = 0.5f;
    EXPECT_NEAR(peak([&] { source->GenerateImpulse(); }), 0.5f * base, 1e-4f);
    cam->GetComponent<ImpulseListener>()->gain = 0.0f;
    EXPECT_EQ(peak([&] { source->GenerateImpulse(); }), 0.0f);
}

TEST_F(Impulse, FadesWithDistanceAndOnlyListenersFeelIt) {
    source->dissipationDistance = 20.0f;  // the camera is 10 away: half strength
    auto* deaf = &AddCamera("Deaf", 1, {0, 0, -10});
    source->GenerateImpulse();
    world.Step(4);
    Vec3 d = shownPosition() - Vec3(0, 0, -10);
    ImpulseSignal s = source->signal();
    // The signal is four frames old, and at 10 units out of a reach of 20 half of it arrives.
    EXPECT_NEAR(d.y, 0.5f * s.Evaluate(4.0f / 60.0f).y, 1e-4f);
    EXPECT_EQ(deaf->state().finalPosition(), Vec3(0, 0, -10));

    source->dissipationDistance = 5.0f;  // out of reach
    // Lets the first impulse run out so that it can't leak into the second measurement.
    world.Step(30);
    source->GenerateImpulse();
    world.Step(4);
    EXPECT_EQ(shownPosition(), Vec3(0, 0, -10));
}
