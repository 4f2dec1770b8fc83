// CameraShake: a timed step of the noise amplitude on its own virtual camera.
#include <gtest/gtest.h>

#include "camera/CameraShake.h"
#include "game/Settings.h"
#include "core/TestWorld.h"
#include "vcam/PerlinNoise.h"
#include "vcam/VirtualCamera.h"

using namespace eng;

// Checks the countdown of CameraShake through the noise amplitude it writes. A call to Shake sets
// amplitude and timer at once; the frames after it hold the amplitude until the time is spent and
// then write zero. SetUp adds the virtual camera and the noise before the shake component, which
// has found both by the time AddComponent returns.
class Shake : public testing::Test {
  protected:
    TestWorld world;  // 60 frames per second
    vcam::PerlinNoise* noise = nullptr;
    CameraShake* shake = nullptr;

    void SetUp() override {
        log::SetEcho(false);
        GameObject& go = world.Create("Cam0");
        auto* cam = go.AddComponent<vcam::VirtualCamera>();
        noise = go.AddComponent<vcam::PerlinNoise>();
        noise->amplitudeGain = 3.0f;  // as if set in the editor
        shake = go.AddComponent<CameraShake>();
        EXPECT_EQ(shake->virtualCamera.get(), cam);
        EXPECT_EQ(shake->noise.get(), noise);
    }
};

TEST_F(Shake, IdleForcesTheAmplitudeToZeroFromTheFirstFrame) {
    // Adding the component leaves the amplitude alone; the reset to zero comes with the first
    // frame.
    EXPECT_EQ(noise->amplitudeGain, 3.0f);
    world.Step();
    EXPECT_EQ(noise->amplitudeGain, 0.0f);
}

TEST_F(Shake, HoldsTheIntensityForTheTimeThenDropsToZero) {
    world.Step();
    shake->Shake(2.0f, 0.5f);
    EXPECT_EQ(noise->amplitudeGain, 2.0f);
    EXPECT_EQ(shake->shakeTimer, 0.5f);
    // Half a second at 60 frames per second is 30 frames, so after 29 about 1/60 s is left and the
    // shake still holds.
    for (int i = 0; i < 29; ++i) {
        world.Step();
        ASSERT_EQ(noise->amplitudeGain, 2.0f) << "frame " << i + 1;
    }
    world.Step(2);  // half a second of frames is over (whichever way the last float rounds)
    EXPECT_EQ(noise->amplitudeGain, 0.0f);
    EXPECT_LE(shake->shakeTimer, 0.0f);
}

TEST_F(Shake, ZeroTimeIsUndoneOnTheNextFrameAndANewCallReplaces) {
    shake->Shake(5.0f, 0.0f);
    EXPECT_EQ(noise->amplitudeGain, 5.0f);
    world.Step();
    EXPECT_EQ(noise->amplitudeGain, 0.0f);

    shake->Shake(1.0f, 10.0f);
    world.Step(10);
    shake->Shake(4.0f, 0.1f);  // replaces: a shorter, stronger shake
    // 0.1 s is 6 frames: 5 stay inside, and 2 more pass the end however the floats round. The
    // earlier 10 s would have lasted 600 frames, so the drop shows that the time was replaced, not
    // added.
    world.Step(5);
    EXPECT_EQ(noise->amplitudeGain, 4.0f);
    world.Step(2);
    EXPECT_EQ(noise->amplitudeGain, 0.0f);
}

TEST_F(Shake, WithReducedMotionTheCameraStaysStill) {
    world.Step();
    settings::SetReducedMotion(true);
    shake->Shake(2.0f, 0.5f);
    EXPECT_EQ(noise->amplitudeGain, 0.0f);
    EXPECT_EQ(shake->shakeTimer, 0.0f);
    // The setting does not belong to the world, so it is put back here. The next call shakes
    // again.
    settings::SetReducedMotion(false);
    shake->Shake(2.0f, 0.5f);
    EXPECT_EQ(noise->amplitudeGain, 2.0f);
}
