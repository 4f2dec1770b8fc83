// FollowCamera: the offset taken when first enabled and the spherical step per physics step.
#include <gtest/gtest.h>

#include "camera/FollowCamera.h"
#include "core/TestWorld.h"

using namespace eng;

class Follow : public testing::Test {
  protected:
    TestWorld world{EngineConfig{}, 0.02f};  // one physics step per frame
    Transform* player = nullptr;
    FollowCamera* follower = nullptr;

    void Build(float smoothness) {
        log::SetEcho(false);
        player = &world.Create("Player").transform();
        player->SetPosition({0, 0, 10});
        GameObject& cam = world.Create("Camera");
        cam.transform().SetPosition({0, 5, 0});
        follower = cam.AddComponent<FollowCamera>();
        follower->player = player;
        follower->smoothness = smoothness;
    }
    Vec3 position() const { return follower->transform().position(); }
};

TEST_F(Follow, TakesTheOffsetAtFirstEnableAndSlerpsPerStep) {
    Build(0.5f);
    world.Step();  // first enable: offset (0,5,-10); the goal is where the camera already is
    EXPECT_EQ(follower->offset, Vec3(0, 5, -10));
    EXPECT_LT(glm::length(position() - Vec3(0, 5, 0)), 1e-5f);

    player->SetPosition({10, 0, 10});
    Vec3 before = position(), goal = Vec3(10, 5, 0);
    world.Step();
    EXPECT_LT(glm::length(position() - math::Slerp(before, goal, 0.5f)), 1e-5f);
    // Spherical, not straight: the length moves linearly, the direction turns half the angle.
    EXPECT_GT(glm::length(position() - (before + goal) * 0.5f), 0.1f);
    world.Step(60);
    EXPECT_LT(glm::length(position() - goal), 0.01f);
}

TEST_F(Follow, SmoothnessOneJumpsAndZeroNeverMoves) {
    for (float s : {1.0f, 0.0f}) {
        Build(s);
        world.Step();
        player->SetPosition({-3, 2, 7});
        world.Step();
        Vec3 expected = s == 1.0f ? Vec3(-3, 7, -3) : Vec3(0, 5, 0);
        EXPECT_LT(glm::length(position() - expected), 1e-4f) << "smoothness " << s;
    }
}

TEST_F(Follow, StopsWhileThePlayerIsDestroyed) {
    Build(0.5f);
    world.Step();
    player->SetPosition({10, 0, 10});
    Destroy(player->gameObject());
    world.Step();  // the step of this frame still sees the player
    Vec3 stopped = position();
    world.Step(10);
    EXPECT_EQ(position(), stopped);
    EXPECT_EQ(world.LogCount("Error"), 0);
}
