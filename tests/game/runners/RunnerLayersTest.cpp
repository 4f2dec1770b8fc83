// Runners and their track live apart from the magnet game: their layers meet only one another.
#include "RunnerFixture.h"

using namespace eng;
using namespace runnertest;

TEST_F(RunnerWorld, RunnerLayersMeetOnlyOneAnother) {
    const char* runnerWorld[] = {"Runner", "Surface", "Obstacle"};
    const char* magnetGame[] = {"Default", "StickableRed", "StickableBlue", "Finish", "Player",
                                "Ragdoll", "Hazard", "Collectible", "CoinPlane", "Button"};
    for (const char* a : runnerWorld) {
        for (const char* b : magnetGame) {
            SCOPED_TRACE(testing::Message() << a << " / " << b);
            ASSERT_GE(layers::NameToLayer(b), 0);
            EXPECT_TRUE(physics::GetIgnoreLayerCollision(a, b));
        }
    }
    EXPECT_FALSE(physics::GetIgnoreLayerCollision("Runner", "Runner"));
    EXPECT_FALSE(physics::GetIgnoreLayerCollision("Runner", "Surface"));
    EXPECT_FALSE(physics::GetIgnoreLayerCollision("Runner", "Obstacle"));
    EXPECT_TRUE(physics::GetIgnoreLayerCollision("Surface", "Obstacle"));
    // The magnet game keeps its own pairs.
    EXPECT_FALSE(physics::GetIgnoreLayerCollision("Player", "StickableRed"));
    EXPECT_FALSE(physics::GetIgnoreLayerCollision("Player", "Hazard"));
}

TEST_F(RunnerWorld, MagnetPiecesNeitherStopNorGuideARunner) {
    // A floor and a wall of every magnet-game layer right in a runner's way: it runs through
    // them as if they were not there, and its probes never see them.
    const char* magnetGame[] = {"Default", "StickableRed", "StickableBlue", "Finish", "Player",
                                "Hazard"};
    float x = -40;
    for (const char* layer : magnetGame) {
        SCOPED_TRACE(layer);
        x += 12;
        MakeBox("Floor", {x, -0.5f, 0}, {4, 1, 20}, layer, "Surface", 0);
        MakeBox("Wall", {x, 2, 3}, {4, 6, 0.5f}, layer, "Obstacle", 5);
        NPCController& npc = MakeRunner({x, 0.66f, 0}, 0, true);
        npc.randomJumpChance = 0;
        npc.gravity = 0;
        w.Step(1);
        Play();
        w.Advance(1.0f);
        EXPECT_FALSE(npc.isGrounded);
        EXPECT_FALSE(npc.jumpLock) << "no decision about the wall";
        EXPECT_EQ(npc.state, NPC_STATE::PLAY);
        EXPECT_EQ(npc.currSurfaceIndex, 0);
        EXPECT_NEAR(npc.transform().position().z, npc.moveSpeed * 1.0f, 0.2f) << "ran through";
        DestroyImmediate(npc.gameObject());
        gc().gameState = GAME_STATE::LEVEL_START;
    }
}
