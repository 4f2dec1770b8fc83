// Pieces, hazards and moving parts: layer switches, rotators, saws, obstacles and the catcher.
#include "MagnetFixture.h"
#include "motion/Tween.h"
#include "player/MovingSaw.h"
#include "player/ObjectCatcher.h"
#include "player/Obstacle.h"
#include "player/Rotator.h"
#include "player/Rotator180.h"

using namespace eng;
using namespace magnettest;

namespace {

/// Angle about local Z in degrees, in (-180, 180].
float LocalZ(const Transform& t) {
    // A reading of 270 becomes -90, while exactly 180 stays 180 because the comparison is strict.
    float z = t.localEulerAngles().z;
    return z > 180.0f ? z - 360.0f : z;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Layer switch

TEST(Stickable, TakesItsLayerWhenFirstEnabledAndCallsInitOnce) {
    // Init copies originalLayer at the moment it runs, so the test proves the order too: the layer
    // must already have been taken when Init is called.
    struct Probe : Rotator180 {
        int inits = 0;
        int seenLayer = -1;
        void Init() override {
            ++inits;
            seenLayer = originalLayer;
        }
    };
    TestWorld w;
    GameObject& go = w.Create("Piece");
    go.SetLayer(layers::NameToLayer("StickableBlue"));
    auto* probe = go.AddComponent<Probe>();
    // Several frames, so that an Init repeated on a later frame would push the count above 1.
    w.Step(3);
    EXPECT_EQ(probe->inits, 1);
    EXPECT_EQ(probe->seenLayer, layers::NameToLayer("StickableBlue"));
}

TEST(Stickable, SwitchLayerStepsOntoDefaultForHalfASecond) {
    TestWorld w{EngineConfig{}, kStep};
    GameObject& go = w.Create("Piece");
    const int red = layers::NameToLayer("StickableRed");
    go.SetLayer(red);
    GameObject& child = w.Create("Connectors", &go.transform());
    child.SetLayer(red);
    auto* s = go.AddComponent<StaticStickable>();
    w.Step(1);
    s->SwitchLayer();
    EXPECT_EQ(go.layer(), layers::kDefault);  // at once
    EXPECT_EQ(child.layer(), red);            // only the piece's own object
    // 24 steps of 0.02 s, one short of the half second. The next 0.04 s ends at 0.52 s, one step
    // past it, so the return is pinned to within a step on either side.
    w.Advance(0.48f);
    EXPECT_EQ(go.layer(), layers::kDefault);
    w.Advance(0.04f);
    EXPECT_EQ(go.layer(), red);
}

TEST(Stickable, APieceThatStartedOnDefaultStaysOnDefault) {
    TestWorld w{EngineConfig{}, kStep};
    GameObject& go = w.Create("Piece");
    auto* s = go.AddComponent<StaticStickable>();
    w.Step(1);
    s->SwitchLayer();
    // 40 steps are 0.8 s, well past the half second after which a layer is put back. Checking at
    // each step also catches a change that lasts for a single frame.
    for (int i = 0; i < 40; ++i) {
        w.Step(1);
        ASSERT_EQ(go.layer(), layers::kDefault);
    }
}

// ---------------------------------------------------------------------------------------------
// Rotators

TEST(Rotator, TurnsWithoutEndAtConstantSpeed) {
    TestWorld w{EngineConfig{}, kStep};
    GameObject& go = w.Create("Rotator");
    go.AddComponent<Rotator>();  // -90 degrees every 3 s
    // The rate is -30 degrees per second. At 6 s that makes -180, written here as 180, and at 7.5
    // s it makes -225, which is the same rotation as 135.
    struct Sample {
        float at;
        float angle;
    } samples[] = {{1.5f, -45.0f}, {3.0f, -90.0f}, {4.5f, -135.0f}, {6.0f, 180.0f}, {7.5f, 135.0f}};
    float now = 0.0f;
    for (const Sample& s : samples) {
        // Advance takes a duration, not a point in time, so the samples must be in ascending
        // order.
        w.Advance(s.at - now);
        now = s.at;
        // Rotations are compared instead of Z angles because around the half turn the angle jumps
        // between 180 and -180. One degree is less than two steps of turning at 0.6 degrees each.
        EXPECT_LT(math::Angle(go.transform().localRotation(), math::Euler(0, 0, s.angle)), 1.0f)
            << "at " << s.at << " angle " << LocalZ(go.transform());
    }
}

TEST(Rotator, Rotator180TurnsOnceAfterTheFirstStickOnly) {
    TestWorld w{EngineConfig{}, kStep};
    GameObject& go = w.Create("Rotator180");
    auto* r = go.AddComponent<Rotator180>();
    w.Advance(2.0f);
    EXPECT_EQ(go.transform().localRotation(), Quat(1, 0, 0, 0));  // waits for the player
    r->React();
    w.Advance(0.18f);
    EXPECT_EQ(go.transform().localRotation(), Quat(1, 0, 0, 0));  // the 0.2 s pause
    // The first 0.02 s uses up the pause; the 1.5 s after it are half of the three-second turn,
    // hence -45.
    w.Advance(0.02f + 1.5f);
    EXPECT_NEAR(LocalZ(go.transform()), -45.0f, 1.0f);
    w.Advance(1.6f);
    EXPECT_NEAR(LocalZ(go.transform()), -90.0f, 1e-3f);
    // The target is absolute: a later stick has nothing left to turn.
    r->React();
    // Longer than the 0.2 s pause and the 3 s turn together, so a second turn would have finished
    // and would show in the angle.
    w.Advance(4.0f);
    EXPECT_NEAR(LocalZ(go.transform()), -90.0f, 1e-3f);
}

TEST_F(MagnetWorld, StickingToARotator180StartsItsTurn) {
    // The piece's face is at x = -1.6 and the front of the right magnet at -1.3. At 2 units per
    // second the gap of 0.3 closes in about 0.15 s, far inside the 60 steps allowed below.
    Piece piece = MakePiece<Rotator180>("StickableRed", {-1.8f, 0, 0}, {{{0.2f, 0, 0}, 0}});
    Player p = MakePlayer({0, 0, 0});
    p.rb->SetVelocity({-2, 0, 0});
    // StepUntil gives -1 when the limit runs out, so a player that never sticks stops the test
    // here.
    ASSERT_GT(StepUntil([&] { return p.pc->aligning; }, 60), 0);
    // Pause and turn, counted from the stick. The alignment takes only one second, so the piece is
    // still turning for more than two seconds after it ends.
    w.Advance(0.2f + 3.0f);
    EXPECT_NEAR(LocalZ(piece.go->transform()), -90.0f, 1e-3f);
    // The player aligned to the turning connector and then turned on with the piece.
    EXPECT_LT(math::Angle(p.body->transform().rotation(), math::Euler(0, 0, -90)), 0.01f);
}

// ---------------------------------------------------------------------------------------------
// Moving saws

TEST(MovingSaw, MovesDownOnceAndStaysWithoutLoop) {
    TestWorld w{EngineConfig{}, kStep};
    GameObject& saw = w.Create("Saw");
    saw.transform().SetLocalPosition({1, 10, 2});
    saw.AddComponent<MovingSaw>();
    // Rest 2 s, then 5.62 units down in 3 s: halfway at 3.5 s, at the bottom from 5 s. The sample
    // at 6.9 s lies just before the end of the closing rest.
    struct Sample {
        float at, y;
    } samples[] = {{2.0f, 10.0f}, {3.5f, 10.0f - 2.81f}, {5.0f, 10.0f - 5.62f}, {6.9f, 4.38f}};
    float now = 0.0f;
    for (const Sample& s : samples) {
        w.Advance(s.at - now);
        now = s.at;
        // One step on the move covers 5.62 / 3 * 0.02, about 0.037, so the tolerance allows for
        // roughly one step.
        EXPECT_NEAR(saw.transform().localPosition().y, s.y, 0.04f) << "at " << s.at;
    }
    EXPECT_TRUE(tween::IsTweening(saw.transform()));  // the closing 2 s rest
    w.Advance(0.2f);
    EXPECT_FALSE(tween::IsTweening(saw.transform()));  // 7 s in all
    w.Advance(10.0f);
    EXPECT_NEAR(saw.transform().localPosition().y, 4.38f, 1e-4f);
    EXPECT_EQ(saw.transform().localPosition().x, 1.0f);
    EXPECT_EQ(saw.transform().localPosition().z, 2.0f);
}

TEST(MovingSaw, WithLoopGoesBackAndForthRestingFourSecondsAtEachEnd) {
    TestWorld w{EngineConfig{}, kStep};
    GameObject& saw = w.Create("Saw");
    saw.AddComponent<MovingSaw>()->loop = true;
    // Each leg is 2 s of rest, 3 s of travel and 2 s of rest, so two rests meet at each end and
    // make four seconds. The saw arrives at 5 s, leaves at 9 s, is back at 12 s and leaves again
    // at 16 s; 8.9 and 15.9 check that it has not left early.
    struct Sample {
        float at, y;
    } samples[] = {{2.0f, 0.0f},  {5.0f, -5.62f}, {8.9f, -5.62f},  {10.5f, -2.81f},
                   {12.0f, 0.0f}, {15.9f, 0.0f},  {17.5f, -2.81f}, {19.0f, -5.62f}};
    float now = 0.0f;
    for (const Sample& s : samples) {
        w.Advance(s.at - now);
        now = s.at;
        EXPECT_NEAR(saw.transform().localPosition().y, s.y, 0.04f) << "at " << s.at;
    }
}

// ---------------------------------------------------------------------------------------------
// Obstacles and the object catcher

TEST_F(MagnetWorld, ObstaclesKillOnlyThePlayer) {
    struct Case {
        const char* tag;
        bool kills;
    } cases[] = {{"Player", true}, {"Untagged", false}, {"Base", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        // A fresh scene per case, so that a failed state or a burst from the case before cannot
        // leak in. The effect controller added in SetUp belongs to the replaced scene and has to
        // be added again.
        w.Load("Main");
        testmain::Controller().gameObject().AddComponent<EffectController>()->deathParticles =
            deathTemplate;
        GameObject& obstacle = CreateGameObject("Saw");
        obstacle.SetLayer(layers::NameToLayer("Obstacle"));
        obstacle.transform().SetPosition({0, -2, 0});
        obstacle.AddComponent<BoxCollider>()->size = {2, 0.5f, 2};
        obstacle.AddComponent<Obstacle>();
        GameObject& root = CreateGameObject("Ragdoll");
        GameObject& body = CreateGameObject("Body", &root.transform());
        body.SetTag(c.tag);
        body.AddComponent<SphereCollider>()->radius = 0.3f;
        body.AddComponent<Rigidbody>();  // falls onto the obstacle
        w.Step(1);
        // Starts the level, so that the cases that do not kill can expect LEVEL_PLAYING.
        TapNow();

        Vec3 touchedAt(0.0f);
        // The sphere has 1.45 units to fall to the obstacle's top at y = -1.75, about 0.55 s; 60
        // steps give it 1.2 s.
        for (int i = 0; i < 60 && root.activeSelf(); ++i) {
            // Taken before the step, so after a kill it holds the last place before the fatal
            // step. The body then falls about 0.11 per step, which the 0.2 allowed below covers.
            touchedAt = body.transform().position();
            w.Step(1);
        }
        // The tag is on the body, but it is the ragdoll's root above it that must go off.
        EXPECT_EQ(!root.activeSelf(), c.kills);
        EXPECT_EQ(State(), c.kills ? GAME_STATE::LEVEL_FAIL : GAME_STATE::LEVEL_PLAYING);
        auto bursts = DeathBursts();
        ASSERT_EQ(bursts.size(), c.kills ? 1u : 0u);
        if (c.kills) {
            EXPECT_LT(glm::distance(bursts[0]->transform().position(), touchedAt), 0.2f);
        }
        EXPECT_TRUE(obstacle.activeSelf());
    }
}

TEST_F(MagnetWorld, AnObstacleAfterTheLevelFailedKillsWithoutFailingAgain) {
    GameObject& obstacle = CreateGameObject("Saw");
    obstacle.transform().SetPosition({0, -2, 0});
    obstacle.AddComponent<BoxCollider>()->size = {2, 0.5f, 2};
    obstacle.AddComponent<Obstacle>();
    GameObject& root = CreateGameObject("Ragdoll");
    GameObject& body = CreateGameObject("Body", &root.transform());
    body.SetTag("Player");
    body.AddComponent<SphereCollider>()->radius = 0.3f;
    body.AddComponent<Rigidbody>();
    // Called before the first step, so the level has already failed when the body lands.
    gc().OnLevelFailed();
    w.Advance(1.0f);
    // Killed (it lands after about 0.55 s), and the failure ran once: the panel is up.
    EXPECT_FALSE(root.activeSelf());
    EXPECT_EQ(DeathBursts().size(), 1u);
    EXPECT_EQ(State(), GAME_STATE::LEVEL_FAILED_PANEL);
}

TEST(ObjectCatcher, SwitchesOffWhatFallsInExceptBaseAndSphere) {
    TestWorld w{EngineConfig{}, kStep};
    GameObject& catcher = w.Create("Catcher");
    catcher.transform().SetPosition({0, -5, 0});
    auto* volume = catcher.AddComponent<BoxCollider>();
    // Reaches from x = -20 to 20, under all four fallers at -15, -5, 5 and 15, with its top at y =
    // -4.
    volume->size = {40, 2, 4};
    volume->isTrigger = true;
    catcher.AddComponent<ObjectCatcher>();
    struct Case {
        const char* tag;
        bool staysOn;
    } cases[] = {{"Base", true}, {"Sphere", true}, {"Untagged", false}, {"Player", false}};
    std::vector<GameObject*> fallers;
    float x = -15.0f;
    for (const Case& c : cases) {
        GameObject& go = w.Create(c.tag);
        go.SetTag(c.tag);
        go.transform().SetPosition({x, 0, 0});
        x += 10.0f;
        go.AddComponent<SphereCollider>()->radius = 0.3f;
        go.AddComponent<Rigidbody>();
        fallers.push_back(&go);
    }
    w.Step(1);
    for (GameObject* go : fallers) EXPECT_TRUE(go->activeSelf());  // nothing at creation
    // The spheres reach the volume after about 0.9 s. As it is a trigger, the exempt ones fall on
    // through it, and by 1.5 s they have dropped some 11 units and are out below.
    w.Advance(1.5f);
    for (size_t i = 0; i < fallers.size(); ++i)
        EXPECT_EQ(fallers[i]->activeSelf(), cases[i].staysOn) << cases[i].tag;
}

TEST(MovingSaw, ASliderMayTravelQuickerWithShorterRests) {
    TestWorld w{EngineConfig{}, kStep};
    GameObject& carriage = w.Create("Carriage");
    auto* slide = carriage.AddComponent<MovingSaw>();
    slide->loop = true;
    slide->slideTime = 2.5f;
    slide->restTime = 1.0f;
    // Rest 1 s, out in 2.5 s, 2 s at the far end, back in 2.5 s, 2 s at the near end: 9 s.
    struct Sample {
        // The times 2.25, 6.75 and 11.25 fall halfway between two steps of 0.02 s, so the carriage
        // cannot be sampled exactly at the middle of its path.
        float at, y;
    } samples[] = {{1.0f, 0.0f}, {2.25f, -2.81f}, {3.5f, -5.62f}, {5.4f, -5.62f},
                   {6.75f, -2.81f}, {8.0f, 0.0f}, {9.9f, 0.0f}, {11.25f, -2.81f}};
    float now = 0.0f;
    for (const Sample& s : samples) {
        w.Advance(s.at - now);
        now = s.at;
        // At rest exactly; on the move within a step's travel.
        const float tol = (s.y == 0.0f || s.y == -5.62f) ? 0.04f : 0.12f;
        // A step on the move covers 5.62 / 2.5 * 0.02, about 0.045, so 0.12 leaves room for a
        // little over two steps.
        EXPECT_NEAR(carriage.transform().localPosition().y, s.y, tol) << "at " << s.at;
    }
}

TEST(MovingSaw, ADelayHoldsTheWholeRoundTripBackOnce) {
    TestWorld w{EngineConfig{}, kStep};
    GameObject& carriage = w.Create("Carriage");
    auto* slide = carriage.AddComponent<MovingSaw>();
    slide->loop = true;
    slide->slideTime = 2.5f;
    slide->restTime = 1.0f;
    slide->delay = 4.0f;
    // As above, 4 s later; the delay is not taken again on the way back.
    struct Sample {
        // The first departure is at 4 + 1 = 5 s and the arrival at 7.5 s; after 2 s of rest the
        // way back runs from 9.5 to 12 s. Were the delay taken again, the carriage would still be
        // at -5.62 at 12 s.
        float at, y;
    } samples[] = {{4.9f, 0.0f}, {7.5f, -5.62f}, {9.4f, -5.62f}, {12.0f, 0.0f}, {13.9f, 0.0f}, {16.5f, -5.62f}};
    float now = 0.0f;
    for (const Sample& s : samples) {
        w.Advance(s.at - now);
        now = s.at;
        EXPECT_NEAR(carriage.transform().localPosition().y, s.y, 0.04f) << "at " << s.at;
    }
}
