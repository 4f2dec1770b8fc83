// The runner's start-up, decisions, probes, orientation and locomotion.
#include "RunnerFixture.h"

using namespace eng;
using namespace runnertest;

namespace {

// Reads world Y, which is the speed off the surface only while the runner stands on level ground.
// The tests take a value above 1 as proof of a jump.
float VerticalSpeed(NPCController& npc) { return npc.rb->velocity().y; }

}  // namespace

TEST_F(RunnerWorld, WaitsForTheFirstTapThenRunsForwardOnItsFloor) {
    MakeFloor(0, -5, 40);
    NPCController& npc = MakeRunner({0, 0.66f, 0}, 0, true);
    npc.randomJumpChance = 0;
    w.Advance(0.5f);
    EXPECT_EQ(StateOf(npc), "idle");
    EXPECT_NEAR(npc.transform().position().z, 0.0f, 1e-4f) << "nothing moves before the tap";
    testmain::Tap(w);
    EXPECT_EQ(StateOf(npc), "run");
    // Read after the tap, so that ground covered during the tap itself does not count towards the
    // one second measured below.
    float z = npc.transform().position().z;
    w.Advance(1.0f);
    EXPECT_NEAR(npc.transform().position().z - z, npc.moveSpeed, 0.15f);
    EXPECT_TRUE(npc.isGrounded);
    EXPECT_EQ(gc().gameState, GAME_STATE::LEVEL_PLAYING) << "runners leave the game state alone";
}

TEST_F(RunnerWorld, RandomJumpTimerRestartsAtEveryRollEvenWhenRefused) {
    struct Case {
        const char* name;
        bool ground;
        NPC_STATE state;
        float chance;
        bool jumps;
    } cases[] = {
        {"grounded, playing", true, NPC_STATE::PLAY, 1, true},
        {"chance 0", true, NPC_STATE::PLAY, 0, false},
        {"airborne", false, NPC_STATE::PLAY, 1, false},
        {"at a solid finish", true, NPC_STATE::FINISH, 1, false},
        {"dancing", true, NPC_STATE::DANCE, 1, false},
    };
    float x = -40;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Floors outlive their case, so each case gets its own lane: x = -28, -16, -4, 8 and 20.
        // With floors only 4 wide, the airborne runner at -4 has nothing under it.
        x += 12;
        if (c.ground)
            MakeBox("Floor", {x, -0.5f, 0}, {4, 1, 4}, "Surface", "Surface", 0);
        NPCController& npc = MakeRunner({x, 0.66f, 0}, 0, true);
        npc.moveSpeed = 0;
        // Without gravity the airborne runner hovers, and a jump's upward speed is not worn down
        // before it is checked.
        npc.gravity = 0;
        npc.randomJumpChance = c.chance;
        npc.state = c.state;
        Play();
        // Step to the frame in which the timer goes back to 0.
        float last = 0;
        int frames = StepUntil([&] {
            // The timer only grows between rolls, so a value below the last one marks the restart.
            // If it never comes, StepUntil returns -1 and the time check fails.
            bool rolled = npc.randomJumpTimer < last;
            last = npc.randomJumpTimer;
            return rolled;
        });
        EXPECT_NEAR(frames * kStep, npc.randomJumpTime, 1.5f * kStep);
        // Exactly 0: the restart drops whatever the timer ran past its period instead of carrying
        // it into the next one.
        EXPECT_EQ(npc.randomJumpTimer, 0.0f);
        EXPECT_EQ(npc.jumpLock, c.jumps);
        EXPECT_EQ(VerticalSpeed(npc) > 1.0f, c.jumps);
        DestroyImmediate(npc.gameObject());
    }
}

TEST_F(RunnerWorld, TheNextSurfaceIsTakenOnlyWhenTheDrawIsStrictlyBelowIntelligence) {
    // Seed 1 gives a draw of exactly 1 after this many others (found once by a scan).
    constexpr unsigned long long kBeforeExactOne = 18743123;
    struct Case {
        const char* name;
        float intelligence;
        bool exactOne;
        bool takes;
    } cases[] = {
        {"intelligence 0", 0.0f, false, false},
        {"intelligence 1, ordinary draw", 1.0f, false, true},
        {"intelligence 1, draw of exactly 1", 1.0f, true, false},
    };
    float x = -30;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        x += 12;
        MakeBox("Floor", {x, -0.5f, 0}, {4, 1, 40}, "Surface", "Surface", 0);
        GameObject& wall = MakeBox("Wall", {x, 5, 30}, {4, 20, 1}, "Surface", "Surface", 1);
        NPCController& npc = MakeRunner({x, 0.66f, 0}, 0, true);
        npc.moveSpeed = 0;
        npc.randomJumpChance = 0;
        // Keeps the random-jump roll out of the test, since a number drawn there would shift the
        // sequence that the exact draw of 1 relies on.
        npc.randomJumpTime = 1000;
        npc.intelligence = c.intelligence;
        Play();
        w.Step(3);
        ASSERT_TRUE(npc.isGrounded);
        ASSERT_FALSE(npc.jumpLock);
        // The wall comes into view for the next frame.
        wall.transform().SetPosition({x, 5, 3});
        physics::SyncTransforms();
        // Seeded only after the runner has settled, so that numbers drawn during start-up cannot
        // move the decision's place in the sequence.
        random::Seed(1);
        if (c.exactOne) {
            w.engine().rng().discard(kBeforeExactOne);
            // A copy, so looking at the next number leaves it in the engine's generator for the
            // runner to draw.
            std::mt19937 peek = w.engine().rng();
            // Narrowing to float is what makes 1 reachable: a ratio within 2^-25 of 1 rounds up to
            // it, which holds for 128 of the 2^32 outputs. A strict comparison then gives 1 < 1,
            // so even intelligence 1 declines.
            ASSERT_EQ(static_cast<float>(static_cast<double>(peek() - peek.min()) /
                                         static_cast<double>(peek.max() - peek.min())),
                      1.0f);
        }
        w.Step(1);
        EXPECT_EQ(npc.jumping, c.takes) << "taken: the jump leads straight into a wall jump";
        if (!c.takes) {
            // Half a second tells the declined chance's 1 s lock from the 0.1 s lock of an
            // ordinary jump, which would be over by now.
            w.Advance(0.5f);
            EXPECT_TRUE(npc.jumpLock) << "a declined chance locks the runner for 1 s";
        }
        DestroyImmediate(npc.gameObject());
        DestroyImmediate(wall);
    }
}

TEST_F(RunnerWorld, LookAheadDecidesOnlyOnAHigherIndex) {
    struct Case {
        int current, ahead;
        bool decides;
    } cases[] = {{0, 0, false}, {2, 1, false}, {2, 2, false}, {2, 3, true}};
    float x = -40;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "on " << c.current << ", ahead " << c.ahead);
        x += 12;
        MakeBox("Floor", {x, -0.5f, 0}, {4, 1, 10}, "Surface", "Surface", c.current);
        GameObject& wall = MakeBox("Wall", {x, 5, 3}, {4, 20, 1}, "Surface", "Surface", c.ahead);
        NPCController& npc = MakeRunner({x, 0.66f, 0}, 0, true);
        npc.moveSpeed = 0;
        npc.randomJumpChance = 0;
        npc.randomJumpTime = 1000;
        npc.intelligence = 0;  // a decision is always a declined chance: a 1 s lock
        w.Step(1);             // start-up only: the level has not started
        // The floor carries this same index, so a ground probe that reads it leaves the value as
        // set here.
        npc.currSurfaceIndex = c.current;
        Play();
        // Comparing whole generator states also catches a draw whose result changes nothing
        // visible, which the lock alone would miss.
        std::mt19937 before = w.engine().rng();
        w.Step(1);
        EXPECT_EQ(npc.jumpLock, c.decides);
        EXPECT_EQ(w.engine().rng() == before, !c.decides) << "a decision draws a number";
        DestroyImmediate(npc.gameObject());
        DestroyImmediate(wall);
        // Each case needs its first frame to run before the level starts, so the state goes back
        // for the next runner.
        gc().gameState = GAME_STATE::LEVEL_START;
    }
}

TEST_F(RunnerWorld, GroundedUpToExactlyHalfHeightPlusDeltaGround) {
    MakeFloor(0, -5, 5);
    NPCController& npc = MakeRunner({0, 3, 0}, 0, true);
    npc.GetComponent<Rigidbody>()->isKinematic = true;  // held where it is put
    npc.randomJumpChance = 0;
    Play();
    w.Step(1);
    // The floor's top is at y = 0, so the height given to the runner's centre is the distance to
    // the ground itself. The case at the limit therefore tests the inclusive bound, with 0.01 to
    // either side of it.
    const float limit = npc.halfHeight + npc.deltaGround;
    struct Case {
        float height;
        bool grounded;
    } cases[] = {{limit - 0.01f, true}, {limit, true}, {limit + 0.01f, false}, {0.7f, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.height);
        npc.transform().SetPosition({0, c.height, 0});
        physics::SyncTransforms();
        w.Step(1);
        EXPECT_EQ(npc.isGrounded, c.grounded);
    }
}

TEST_F(RunnerWorld, ADeclinedChanceFreezesTheProbesForOneSecond) {
    // Two lanes: one with an obstacle ahead, one lifted off its floor after the decision.
    MakeFloor(0, -5, 5);
    GameObject& wall = MakeWall(30, 1);
    MakeBox("Block", {-2, 0.3f, 2}, {2, 0.6f, 0.3f}, "Obstacle", "Obstacle");
    NPCController& hurdler = MakeRunner({-2, 0.66f, 0}, 0, true);
    NPCController& lifted = MakeRunner({2, 0.66f, 0}, 0, true);
    for (NPCController* npc : {&hurdler, &lifted}) {
        npc->moveSpeed = 0;
        npc->randomJumpChance = 0;
        npc->intelligence = 0;
    }
    hurdler.obstacleJumpDistance = 0;  // blind to the obstacle until the decision
    Play();
    w.Step(3);
    ASSERT_TRUE(hurdler.isGrounded);
    ASSERT_TRUE(lifted.isGrounded);
    // A reach of 2 now covers the block, whose near face is 1.85 ahead of the runner's centre. The
    // block spans x from -3 to -1, so the other lane stays clear.
    hurdler.obstacleJumpDistance = 2;
    wall.transform().SetPosition({0, 5, 3.5f});  // in view for the next frame
    physics::SyncTransforms();
    w.Step(1);  // both decline and are locked for 1 s
    ASSERT_TRUE(hurdler.jumpLock);
    ASSERT_TRUE(lifted.jumpLock);
    // With the wall gone, no second decision can renew the lock when it runs out.
    wall.SetActive(false);
    lifted.rb->SetKinematic(true);
    lifted.transform().SetPosition({2, 3, 0});  // ground far below, but still ground
    physics::SyncTransforms();
    w.Advance(0.9f);
    EXPECT_TRUE(hurdler.jumpLock);
    EXPECT_LT(VerticalSpeed(hurdler), 1.0f) << "the obstacle ahead is ignored";
    EXPECT_TRUE(lifted.isGrounded) << "frozen while the ground is out of reach";
    // 0.9 s and 0.12 s make 51 frames, one more than the 50 of a 1 s lock, which leaves the probes
    // a frame in which to act.
    w.Advance(0.12f);
    // The lock is over: the obstacle probe jumps, the ground probe lets go.
    EXPECT_GT(VerticalSpeed(hurdler), 1.0f);
    // Checked on this runner only: the hurdler has just jumped, and a jump sets a lock of its own.
    EXPECT_FALSE(lifted.jumpLock);
    EXPECT_FALSE(lifted.isGrounded);
}

TEST_F(RunnerWorld, OverlappingLocksEndWithTheFirstOneToEnd) {
    MakeFloor(0, -5, 5);
    GameObject& wall = MakeWall(30, 1);
    NPCController& npc = MakeRunner({0, 0.66f, 0}, 0, true);
    npc.moveSpeed = 0;
    npc.intelligence = 0;
    npc.randomJumpChance = 1;
    npc.randomJumpTime = 0.2f;
    Play();
    w.Step(3);
    ASSERT_TRUE(npc.isGrounded);
    // Restarts the count so that the roll falls about 0.2 s, or 10 frames, after the decision,
    // well inside its 1 s lock.
    npc.randomJumpTimer = 0;
    wall.transform().SetPosition({0, 5, 3.5f});
    physics::SyncTransforms();
    w.Step(1);  // t = 0: the declined chance's 1 s lock
    ASSERT_TRUE(npc.jumpLock);
    wall.SetActive(false);
    const int jumpFrame = StepUntil([&] { return VerticalSpeed(npc) > 1.0f; }, 20);
    EXPECT_GE(jumpFrame, 8) << "the random jump about 0.2 s later adds its 0.1 s lock";
    EXPECT_LE(jumpFrame, 10);
    // Four frames are 0.08 s, just short of the jump's 0.1 s lock; the fifth completes it.
    w.Step(4);
    EXPECT_TRUE(npc.jumpLock);
    w.Step(1);  // 0.1 s after the jump, about 0.3 s after the decision
    EXPECT_FALSE(npc.jumpLock) << "the first lock to end clears the flag";
    // About 0.8 s after the decision, the longer lock is still pending, yet the flag stays clear:
    // it is one shared flag, not a count of locks.
    w.Advance(0.5f);
    EXPECT_FALSE(npc.jumpLock);
}

TEST_F(RunnerWorld, AnyStartingYawFacesWorldForwardFromTheFirstFrame) {
    MakeFloor(0, -5, 5);
    for (float yaw : {0.0f, 90.0f, 180.0f, -135.0f, 37.0f}) {
        SCOPED_TRACE(yaw);
        NPCController& npc = MakeRunner({0, 0.66f, 0}, yaw, true);
        npc.moveSpeed = 0;
        w.Step(1);
        EXPECT_TRUE(math::Approximately(npc.myNormal, Vec3(0, 1, 0)));
        Play();
        // One frame of play is enough: the turn to +Z is immediate and not eased in, even from a
        // yaw of 180.
        w.Step(1);
        Vec3 f = npc.transform().forward();
        EXPECT_NEAR(f.x, 0, 1e-5f);
        EXPECT_NEAR(f.y, 0, 1e-5f);
        EXPECT_NEAR(f.z, 1, 1e-5f);
        DestroyImmediate(npc.gameObject());
        gc().gameState = GAME_STATE::LEVEL_START;
    }
}

TEST_F(RunnerWorld, OnAWallItsUpIsTheWallsNormalAndItRunsUp) {
    // A wall facing -Z: the shortest arc from up turns forward to world up.
    MakeWall(0, 0);
    NPCController& npc = MakeRunner({0, 2, -0.66f}, 0, true);
    // This quarter turn about X takes up to -Z and forward from +Z to +Y, so the runner starts
    // with its feet towards the wall.
    npc.transform().SetRotation(math::FromToRotation(Vec3(0, 1, 0), Vec3(0, 0, -1)));
    npc.randomJumpChance = 0;
    npc.moveSpeed = 2;
    Play();
    w.Advance(1.0f);
    EXPECT_TRUE(npc.isGrounded);
    EXPECT_NEAR(npc.transform().up().z, -1.0f, 1e-3f);
    EXPECT_NEAR(npc.transform().forward().y, 1.0f, 1e-3f);
    EXPECT_NEAR(npc.transform().position().y, 2 + npc.moveSpeed, 0.1f);
    // The wall's face is at z = 0 and the centre starts at -0.66. Holding at half a height from it
    // shows that the runner's gravity pulls along its own down, into the wall, and not towards the
    // world's floor.
    EXPECT_NEAR(npc.transform().position().z, -npc.halfHeight, 0.05f) << "pressed onto the wall";
}

TEST_F(RunnerWorld, WithNoGroundBelowItFallsAtItsGravityWhileRunningOn) {
    NPCController& npc = MakeRunner({0, 10, 0}, 0, true);
    npc.randomJumpChance = 0;
    Play();
    w.Step(1);
    // The baseline is taken after the first frame, so only the speed gained over the next second
    // is compared with gravity.
    Vec3 v0 = npc.rb->velocity();
    w.Advance(1.0f);
    Vec3 v = npc.rb->velocity();
    EXPECT_NEAR(v.y - v0.y, -npc.gravity, 0.15f) << "the body's own gravity is off in the prefab";
    EXPECT_NEAR(v.z, npc.moveSpeed, 1e-3f);
    EXPECT_NEAR(v.x, 0, 1e-3f);
    EXPECT_FALSE(npc.isGrounded);
    // With nothing under the runner, the surface normal falls back to world up.
    EXPECT_TRUE(math::Approximately(npc.surfaceNormal, Vec3(0, 1, 0)));
}

TEST_F(RunnerWorld, NormalSmoothingIsNotRenormalised) {
    MakeFloor(0, -5, 5);
    NPCController& npc = MakeRunner({0, 1, 0}, 0, true);
    npc.GetComponent<Rigidbody>()->isKinematic = true;
    npc.randomJumpChance = 0;
    Play();
    w.Step(1);
    // Tilted: the ground probe along -myNormal still finds the floor, whose normal is up.
    const Vec3 tilted(0, 0.6f, -0.8f);
    // From height 1 the tilted probe meets the floor after 1 / 0.6 = 1.67 units, at z = 1.33,
    // still within the floor's end at z = 5.
    npc.myNormal = tilted;
    w.Step(1);
    const float k = npc.lerpSpeed * kStep;
    // A plain lerp between two unit vectors cuts the corner and comes out shorter than 1. With k =
    // 0.2, for example, it gives (0, 0.68, -0.64), of length 0.93.
    const Vec3 expected = tilted + (Vec3(0, 1, 0) - tilted) * k;
    EXPECT_TRUE(math::Approximately(npc.myNormal, expected))
        << npc.myNormal.x << " " << npc.myNormal.y << " " << npc.myNormal.z;
    EXPECT_LT(glm::length(npc.myNormal), 0.99f);
    // The stored normal stays short, but the rotation depends on its direction alone, so up is
    // compared with the normalised vector.
    EXPECT_TRUE(math::Approximately(npc.transform().up(), glm::normalize(expected)));
}
