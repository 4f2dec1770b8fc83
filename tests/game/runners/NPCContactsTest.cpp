// The runner's contacts: surface indices, the solid finish, obstacles, and the finish volume
// with its rank: the first runner in dances, every later one is sad.
#include "RunnerFixture.h"

using namespace eng;
using namespace runnertest;

TEST_F(RunnerWorld, ThreeRunnersEnteringTheFinishDanceThenAreSad) {
    MakeFloor(0, -5, 40, 0);
    // Lanes of different lengths to the same finish volume: they enter one after another.
    MakeBox("FinishVolume", {0, 1, 12}, {10, 2, 2}, "Runner", "Finish", 1, true);
    NPCController* npcs[3] = {&MakeRunner({-2, 0.66f, 8}, 0, true),
                              &MakeRunner({0, 0.66f, 6}, 0, true),
                              &MakeRunner({2, 0.66f, 4}, 0, true)};
    for (NPCController* npc : npcs) {
        npc->randomJumpChance = 0;
        npc->moveSpeed = 4;
    }
    testmain::Tap(w);
    ASSERT_EQ(ranks().rank, -1);
    const char* expected[3] = {"dance", "sad", "sad"};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        NPCController& npc = *npcs[i];
        ASSERT_GT(StepUntil([&] { return npc.state == NPC_STATE::DANCE; }, 200), 0);
        EXPECT_EQ(ranks().rank, i);
        EXPECT_EQ(npc.finishRank, i);
        EXPECT_TRUE(npc.dampen);
        EXPECT_EQ(npc.rb->constraints, 120);
        w.Step(1);
        EXPECT_EQ(StateOf(npc), expected[i]);
    }
    // The frozen Z position stops the run on the floor.
    const float z = npcs[0]->transform().position().z;
    w.Advance(1.0f);
    EXPECT_NEAR(npcs[0]->transform().position().z, z, 1e-3f);
    EXPECT_EQ(ranks().rank, 2);
    EXPECT_EQ(gc().gameState, GAME_STATE::LEVEL_PLAYING);
}

TEST_F(RunnerWorld, ReenteringTheFinishWhileDancingCountsNothing) {
    MakeFloor(0, -5, 40, 0);
    GameObject& volume = MakeBox("FinishVolume", {0, 1, 3}, {10, 2, 2}, "Runner", "Finish", 1, true);
    NPCController& npc = MakeRunner({0, 0.66f, 0}, 0, true);
    npc.randomJumpChance = 0;
    testmain::Tap(w);
    ASSERT_GT(StepUntil([&] { return npc.state == NPC_STATE::DANCE; }), 0);
    ASSERT_EQ(ranks().rank, 0);
    // Out of the volume and back in.
    volume.SetActive(false);
    w.Step(2);
    volume.SetActive(true);
    w.Step(3);
    EXPECT_EQ(ranks().rank, 0);
    EXPECT_EQ(npc.finishRank, 0);
    // A volume not tagged "Finish" does nothing either.
    MakeBox("Other", npc.transform().position(), {1, 1, 1}, "Runner", "Untagged", 7, true);
    w.Step(3);
    EXPECT_EQ(ranks().rank, 0);
}

TEST_F(RunnerWorld, ContactsSetTheSurfaceIndexAndTheSolidFinish) {
    struct Case {
        const char* tag;
        int index;
        int surfaceAfter;
        NPC_STATE stateAfter;
    } cases[] = {
        {"Surface", 4, 4, NPC_STATE::PLAY},
        {"Finish", 6, 6, NPC_STATE::FINISH},
        {"Untagged", 9, 0, NPC_STATE::PLAY},
    };
    float x = -30;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        x += 12;
        MakeBox("Floor", {x, -0.5f, 0}, {4, 1, 10}, "Surface", "Surface", 0);
        MakeBox("Block", {x, 1, 2}, {4, 2, 0.5f}, "Surface", c.tag, c.index);
        NPCController& npc = MakeRunner({x, 0.66f, 0}, 0, true);
        npc.randomJumpChance = 0;
        npc.aiJumpRange = 0.01f;  // runs into the block instead of deciding about it
        npc.jumpRange = 0.01f;
        w.Step(1);
        Play();
        ASSERT_GT(StepUntil([&] { return npc.transform().position().z > 1.2f; }, 100), 0);
        w.Step(5);
        EXPECT_EQ(npc.currSurfaceIndex, c.surfaceAfter);
        EXPECT_EQ(npc.state, c.stateAfter);
        DestroyImmediate(npc.gameObject());
        gc().gameState = GAME_STATE::LEVEL_START;
    }
}

TEST_F(RunnerWorld, AnObstacleKillsTheRunnerAndMakesItsBodyKinematic) {
    MakeFloor(0, -5, 40, 0);
    MakeBox("Spikes", {0, 0.5f, 3}, {10, 1, 0.3f}, "Obstacle", "Obstacle");
    NPCController& npc = MakeRunner({0, 0.66f, 0}, 0, true);
    npc.randomJumpChance = 0;
    npc.jumpSpeed = 0;  // it sees the spikes coming, but its jump does not lift it
    testmain::Tap(w);
    ASSERT_GT(StepUntil([&] { return npc.state == NPC_STATE::DEATH; }, 200), 0);
    EXPECT_TRUE(npc.rb->isKinematic);
    EXPECT_TRUE(npc.GetComponent<Animator>()->applyRootMotion);
    w.Step(1);
    EXPECT_EQ(StateOf(npc), "die");
    // Still grounded, but the forward run is over: the kinematic body stays put.
    const Vec3 at = npc.transform().position();
    w.Advance(1.0f);
    EXPECT_TRUE(npc.isGrounded);
    EXPECT_LT(glm::length(npc.transform().position() - at), 0.6f) << "only the fall's root motion";
    EXPECT_EQ(npc.state, NPC_STATE::DEATH);
}

TEST_F(RunnerWorld, AnObstacleHitDuringAWallJumpKillsAndTheJumpStillLands) {
    MakeFloor(0, -5, 30, 0);
    MakeWall(6, 1);
    NPCController& npc = MakeRunner({0, 3, 0}, 0, true);
    npc.randomJumpChance = 0;
    npc.gravity = 0;
    Play();
    w.Step(1);
    ASSERT_TRUE(npc.jumping);
    npc.jumpSafetyDistance = 100;  // no second wall jump once the contact clears the flag
    // A flying obstacle (a dynamic body: the kinematic runner alone raises no contacts).
    GameObject& rock = MakeBox("Rock", npc.transform().position() + Vec3(0, 1.6f, 0.3f),
                               {1, 1, 1}, "Obstacle", "Obstacle");
    auto* rb = rock.AddComponent<Rigidbody>();
    rb->useGravity = false;
    w.Step(1);
    rb->SetVelocity({0, -8, 0});
    ASSERT_GT(StepUntil([&] { return npc.state == NPC_STATE::DEATH; }, 100), 0);
    EXPECT_FALSE(npc.jumping) << "a contact ends the jump's flag";
    ASSERT_GT(StepUntil([&] { return !npc.rb->isKinematic; }, 300), 0)
        << "the wall jump's tween still completes";
    EXPECT_TRUE(math::Approximately(npc.myNormal, Vec3(0, 0, -1)));
}
