// The runner's jumps: refusals, the wall-jump duration mapping (with a range of exactly 2) and a
// wall jump from the air to its landing.
#include "RunnerFixture.h"
#include "motion/ParticleSystem.h"
#include "physics/SphereCollider.h"

using namespace eng;
using namespace runnertest;

TEST_F(RunnerWorld, WallJumpDurationFollowsTheDistance) {
    NPCController& npc = MakeRunner({0, 5, 0}, 0, true);
    struct Case {
        float range, distance, seconds;
    } cases[] = {
        {10, 2, 5},  {10, 6, 4},  {10, 10, 3}, {10, 14, 2},
        {10, 22, 0}, {10, 30, 2},  // far beyond the range: the absolute value keeps it positive
        {10, 0, 5.5f},
        // A range of exactly 2 has no line to map along: every jump takes the 2-unit duration.
        {2, 2, 5},   {2, 6, 5},   {2, 0.5f, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "range " << c.range << ", distance " << c.distance);
        npc.jumpRange = c.range;
        const float t = npc.WallJumpDuration(c.distance);
        EXPECT_TRUE(std::isfinite(t));
        EXPECT_NEAR(t, c.seconds, 1e-5f);
    }
}

TEST_F(RunnerWorld, AWallJumpSixUnitsAwayLastsFourSecondsAndLandsOnTheWall) {
    MakeFloor(0, -5, 30, 0);
    // The jump ends half a height off the wall, level with the head it starts from: a wall
    // face this far ahead makes the jump 6 units long.
    NPCController& npc = MakeRunner({0, 3, 0}, 0, true);
    const float h = 0.65f;
    const float face = h + std::sqrt(36.0f - h * h);
    MakeBox("Wall", {0, 5, face + 0.5f}, {10, 20, 1}, "Surface", "Surface", 1);
    npc.randomJumpChance = 0;
    npc.gravity = 0;
    npc.moveSpeed = 0;  // where it starts is where the jump starts
    Play();
    w.Step(1);  // airborne, 3 units above the floor: the wall search finds the wall
    ASSERT_TRUE(npc.jumping);
    EXPECT_TRUE(npc.rb->isKinematic);
    EXPECT_NEAR(npc.wallJumpTime(), 4.0f, 1e-3f);
    EXPECT_TRUE(npc.transform().Find("Trail")->gameObject().GetComponent<ParticleSystem>()->isPlaying());
    const Vec3 start = npc.transform().position();
    w.Advance(2.0f);
    // Halfway along the straight line, whatever the tween's own arc.
    const Vec3 goal(0, 3 + h, face - h);
    const Vec3 mid = npc.transform().position();
    EXPECT_NEAR(glm::length(mid - (start + (goal - start) * 0.5f)), 0.0f, 0.1f);
    EXPECT_TRUE(npc.jumping);
    const int frames = StepUntil([&] { return !npc.jumping; }, 200);
    EXPECT_NEAR(2.0f + frames * kStep, 4.0f, 0.05f);
    EXPECT_TRUE(math::Approximately(npc.myNormal, Vec3(0, 0, -1)));
    EXPECT_FALSE(npc.rb->isKinematic) << "dynamic again";
    EXPECT_NEAR(npc.transform().up().z, -1.0f, 1e-4f);
    EXPECT_NEAR(glm::length(npc.transform().position() - goal), 0.0f, 0.1f);
    EXPECT_FALSE(npc.transform().Find("Trail")->gameObject().GetComponent<ParticleSystem>()->isPlaying());
    EXPECT_FALSE(npc.GetComponent<Animator>()->GetBool("jump"));
}

TEST_F(RunnerWorld, JumpIsRefusedInTheAirAndOnceTheRaceIsOver) {
    // The obstacle probe asks for a jump every frame; only a grounded runner in PLAY jumps.
    struct Case {
        const char* name;
        bool ground;
        NPC_STATE state;
        bool jumps;
    } cases[] = {
        {"grounded, playing", true, NPC_STATE::PLAY, true},
        {"airborne", false, NPC_STATE::PLAY, false},
        {"finish", true, NPC_STATE::FINISH, false},
        {"dance", true, NPC_STATE::DANCE, false},
        {"death", true, NPC_STATE::DEATH, false},
    };
    float x = -40;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        x += 12;
        if (c.ground) MakeBox("Floor", {x, -0.5f, 0}, {4, 1, 4}, "Surface", "Surface", 0);
        MakeBox("Block", {x, 0.3f, 1.5f}, {4, 0.6f, 0.3f}, "Obstacle", "Obstacle");
        NPCController& npc = MakeRunner({x, 0.66f, 0}, 0, true);
        npc.moveSpeed = 0;
        npc.gravity = 0;
        npc.randomJumpChance = 0;
        npc.state = c.state;
        w.Step(1);
        Play();
        w.Step(2);  // the first frame finds the ground, the second jumps
        EXPECT_EQ(npc.jumpLock, c.jumps) << "a jump starts its 0.1 s lock";
        EXPECT_EQ(npc.rb->velocity().y > 1.0f, c.jumps);
        auto* dust = npc.transform().Find("Dust")->gameObject().GetComponent<ParticleSystem>();
        EXPECT_EQ(dust->isPlaying(), c.jumps);
        if (c.jumps) {
            w.Advance(0.1f);
            EXPECT_FALSE(dust->isPlaying()) << "dust for 0.1 s";
        }
        DestroyImmediate(npc.gameObject());
        gc().gameState = GAME_STATE::LEVEL_START;
    }
}

TEST_F(RunnerWorld, ASecondWallJumpReplacesTheOneInFlight) {
    MakeFloor(0, -5, 30, 0);
    NPCController& npc = MakeRunner({0, 3, 0}, 0, true);
    const float h = 0.65f;
    MakeBox("Wall", {0, 5, h + std::sqrt(36.0f - h * h) + 0.5f}, {10, 20, 1}, "Surface",
            "Surface", 1);
    npc.randomJumpChance = 0;
    npc.gravity = 0;
    npc.moveSpeed = 0;
    Play();
    w.Step(1);
    ASSERT_TRUE(npc.jumping);
    ASSERT_NEAR(npc.wallJumpTime(), 4.0f, 1e-3f);
    w.Advance(1.0f);
    // Anything touching the runner clears the flag; the wall search then starts over from here.
    GameObject& ball = CreateGameObject("Ball");
    ball.SetLayer(layers::NameToLayer("Runner"));
    ball.transform().SetPosition(npc.transform().position() + Vec3(0, 1.2f, 0));
    ball.AddComponent<SphereCollider>()->radius = 0.3f;
    auto* rb = ball.AddComponent<Rigidbody>();
    rb->useGravity = false;
    w.Step(1);
    rb->SetVelocity({0, -6, 0});
    const int touched = StepUntil([&] { return npc.wallJumpElapsed() < 0.5f; }, 30);
    ASSERT_GT(touched, 0) << "a new wall jump began";
    const float second = npc.wallJumpTime();
    EXPECT_GT(second, 4.0f) << "a shorter jump takes longer";
    // The first jump would have landed 4 s after it began; the body stays kinematic until the
    // second one lands.
    w.Advance(4.2f - 1.0f - (touched + 1) * kStep);
    EXPECT_TRUE(npc.rb->isKinematic);
    ASSERT_GT(StepUntil([&] { return !npc.rb->isKinematic; }, 200), 0);
    EXPECT_NEAR(npc.wallJumpElapsed(), second, 2 * kStep);
}
