// The magnet controller driven like a player would: taps, flights into pieces, alignments,
// the finish and the time-out, on a code-built course (see MagnetFixture.h).
#include <algorithm>
#include <cmath>

#include "MagnetFixture.h"
#include "camera/CameraController.h"
#include "game/Settings.h"
#include "input/InputController.h"
#include "player/Stickable.h"

using namespace eng;
using namespace magnettest;

namespace {

Vec3 PullTowards(const Vec3& target, const Vec3& from) {
    Vec3 d = target - from;
    return 2.5f * d / glm::dot(d, d);
}

void ExpectNear(const Vec3& a, const Vec3& b, float tol, const std::string& what = "") {
    EXPECT_NEAR(a.x, b.x, tol) << what;
    EXPECT_NEAR(a.y, b.y, tol) << what;
    EXPECT_NEAR(a.z, b.z, tol) << what;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// The launch

TEST_F(MagnetWorld, TheTapThatStartsTheLevelLaunchesAlongOrAgainstTheRightAxis) {
    struct Case {
        bool rightMagnet;
        float angleZ;
    } cases[] = {{true, 0.0f}, {false, 0.0f}, {true, 30.0f}, {false, -135.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "right " << c.rightMagnet << " angle " << c.angleZ);
        w.Load("Main");
        testmain::Controller().gameObject().AddComponent<EffectController>();
        // Hanging under a turned, offset piece stand-in.
        GameObject& holder = CreateGameObject("Holder");
        holder.transform().SetPosition({3, 1, 0});
        holder.transform().SetRotation(TurnZ(20));
        Player p = MakePlayer({4, 2, 0}, c.angleZ);
        p.root->transform().SetParent(&holder.transform(), true);
        Hang(p, c.rightMagnet ? p.right : p.left);
        w.Step(1);
        ASSERT_EQ(State(), GAME_STATE::LEVEL_START);
        const Vec3 right = p.body->transform().right();
        const Vec3 rootAt = p.root->transform().position();

        TapNow();
        EXPECT_EQ(State(), GAME_STATE::LEVEL_PLAYING);
        EXPECT_EQ(p.root->transform().parent(), nullptr);
        ExpectNear(p.root->transform().position(), rootAt, 1e-5f);
        EXPECT_FALSE(p.rb->isKinematic);
        // Impulse 4 on a mass of 2: 2 units per second.
        ExpectNear(p.rb->velocity(), (c.rightMagnet ? 2.0f : -2.0f) * right, 1e-5f);
        EXPECT_FALSE(p.pc->activeMagnet);
        EXPECT_TRUE(p.pc->timerActive);
        EXPECT_EQ(p.pc->timeCounter, 0.0f);
        EXPECT_FALSE(p.pc->aligning);
    }
}

TEST_F(MagnetWorld, TapsDoNothingBeforeTheFirstContactOrInFlight) {
    Player p = MakePlayer({0, 0, 0});
    w.Step(1);
    TapNow();  // starts the level; nothing holds on yet
    EXPECT_EQ(State(), GAME_STATE::LEVEL_PLAYING);
    EXPECT_EQ(p.rb->velocity(), Vec3(0.0f));
    EXPECT_FALSE(p.pc->timerActive);

    Hang(p, p.right);
    TapNow();
    ASSERT_TRUE(p.pc->timerActive);
    const Vec3 v = p.rb->velocity();
    w.Step(10);
    TapNow();  // in flight: no second launch, the timer runs on
    EXPECT_EQ(p.rb->velocity(), v);
    EXPECT_NEAR(p.pc->timeCounter, 11 * kStep, 1e-6f);
}

TEST_F(MagnetWorld, TapsAreIgnoredOutsidePlay) {
    Player p = MakePlayer({0, 0, 0});
    w.Step(1);
    TapNow();
    Hang(p, p.right);
    gc().gameState = GAME_STATE::LEVEL_BONUS;
    TapNow();
    EXPECT_TRUE(p.rb->isKinematic);
    EXPECT_FALSE(p.pc->timerActive);
}

// ---------------------------------------------------------------------------------------------
// The magnet choice, the search and the pull

TEST_F(MagnetWorld, TheSignOfTheVelocityAlongTheRightAxisPicksTheMagnet) {
    // Both pieces lie inside every search sphere used below; the layer decides which one pulls.
    struct Case {
        float angleZ;
        Vec3 velocity;
        bool red;  // the right magnet searches for red pieces
    } cases[] = {
        {0, {-3, 0, 0}, true},  {0, {0, 0, 0}, true},   {0, {0, 4, 0}, true},
        {0, {3, 0, 0}, false},  {90, {0, 3, 0}, false}, {90, {3, 0, 0}, true},
        {90, {0, -1, 1}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "angle " << c.angleZ << " v " << c.velocity.x << ","
                                        << c.velocity.y << "," << c.velocity.z);
        w.Load("Main");
        testmain::Controller().gameObject().AddComponent<EffectController>();
        Piece red = MakePiece("StickableRed", {0.3f, 0.3f, -2.6f}, {{}});
        Piece blue = MakePiece("StickableBlue", {-0.4f, -0.3f, -2.3f}, {{}});
        Player p = MakePlayer({0, 0, 0}, c.angleZ);
        p.rb->SetVelocity(c.velocity);
        w.Step(1);
        const Vec3 r = p.body->transform().right();
        EXPECT_NEAR(p.pc->mainDotright, glm::dot(c.velocity, r), 1e-5f);
        EXPECT_NEAR(p.pc->mainDotleft, -glm::dot(c.velocity, r), 1e-5f);
        const Vec3 target = (c.red ? red : blue).go->transform().position();
        ExpectNear(p.rb->velocity(), c.velocity + PullTowards(target, Vec3(0.0f)), 1e-4f);
    }
}

TEST_F(MagnetWorld, NoPieceOfTheColourInTheSphereMeansNoPull) {
    // Red pieces only on the far side, out of the right magnet's sphere; a blue one in reach of
    // the right magnet's sphere is the wrong colour.
    MakePiece("StickableRed", {6, 0, -2}, {{}});
    MakePiece("StickableBlue", {-1, 0, -2.5f}, {{}});
    Player p = MakePlayer({0, 0, 0});
    w.Step(5);
    EXPECT_EQ(p.rb->velocity(), Vec3(0.0f));
}

TEST_F(MagnetWorld, APieceOnDefaultIsNotSought) {
    Piece red = MakePiece("StickableRed", {-1, 0, -2.5f}, {{}});
    Player p = MakePlayer({0, 0, 0});
    w.Step(1);
    const Vec3 pulled = p.rb->velocity();
    ASSERT_LT(pulled.x, 0.0f);
    red.stickable->SwitchLayer();
    w.Step(1);
    EXPECT_EQ(p.rb->velocity(), pulled);
}

TEST_F(MagnetWorld, OnThePieceOriginItselfThePullIsSkipped) {
    // The piece's origin coincides with the body; its collider sits in the search sphere.
    Piece red = MakePiece("StickableRed", {0, 0, 0}, {{}});
    red.go->GetComponent<BoxCollider>()->center = {-1, 0, -2.5f};
    Player p = MakePlayer({0, 0, 0});
    w.Step(1);
    const Vec3 v = p.rb->velocity();
    EXPECT_TRUE(std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z));
    EXPECT_EQ(v, Vec3(0.0f));
    // A step later, off the origin, the pull is back.
    p.rb->SetPosition({0.5f, 0, 0});
    w.Step(1);
    ExpectNear(p.rb->velocity(), PullTowards(Vec3(0.0f), {0.5f, 0, 0}), 1e-4f);
}

TEST(FindNearest, TakesTheStrictlyNearestAndTheEarlierOnATie) {
    TestWorld w;
    GameObject& target = w.Create("Target");
    target.transform().SetPosition({1, 0, 0});
    struct Case {
        std::vector<Vec3> positions;
        int expected;
    } cases[] = {
        {{{5, 0, 0}, {2, 0, 0}, {0, 3, 0}}, 1},
        {{{0, 0, 0}, {2, 0, 0}}, 0},  // a tie keeps the earlier one
        {{{3, 0, 0}, {1, 2, 0}, {-1, 0, 0}}, 0},
        {{{1, 0, 0.5f}}, 0},
    };
    for (const Case& c : cases) {
        std::vector<Collider*> colliders;
        GameObject& holder = w.Create("Connectors");
        for (const Vec3& pos : c.positions) {
            GameObject& go = w.Create("C", &holder.transform());
            go.transform().SetPosition(pos);
            colliders.push_back(go.AddComponent<SphereCollider>());
        }
        EXPECT_EQ(PlayerController::FindNearestObj(target.transform(), colliders),
                  &colliders[size_t(c.expected)]->transform());
        EXPECT_EQ(PlayerController::FindNearestConnector(target.transform(), holder.transform()),
                  holder.transform().GetChild(c.expected));
    }
}

// ---------------------------------------------------------------------------------------------
// Sticking and aligning

struct StickCase {
    const char* layer;
    Vec3 pieceAt;
    Vec3 velocity;
    ConnectorAt connector;
    bool rightMagnet;
};

void PrintTo(const StickCase& c, std::ostream* os) {
    *os << c.layer;
}

class Sticking : public MagnetWorld, public testing::WithParamInterface<StickCase> {};

TEST_P(Sticking, MakesTheBodyKinematicAChildOfThePieceAndAlignsInOneSecond) {
    const StickCase& c = GetParam();
    // A far connector first, so the nearest one is not simply child 0.
    Piece piece = MakePiece(c.layer, c.pieceAt, {{{0, -3, 0}, 0}, c.connector});
    Player p = MakePlayer({0, 0, 0});
    p.rb->SetVelocity(c.velocity);
    const size_t impulsesBefore = Impulses();
    ASSERT_GT(StepUntil([&] { return p.pc->aligning; }, 60), 0);

    Transform* magnet = c.rightMagnet ? p.right : p.left;
    EXPECT_TRUE(p.rb->isKinematic);
    EXPECT_EQ(p.root->transform().parent(), &piece.go->transform());
    EXPECT_EQ(p.pc->activeMagnet, magnet);
    EXPECT_EQ(p.pc->currStickable, piece.stickable);
    EXPECT_EQ(p.pc->targetConnector, piece.connectors[1]);
    EXPECT_FALSE(p.pc->timerActive);
    EXPECT_EQ(piece.go->layer(), layers::kDefault);  // stepped off its layer
    EXPECT_EQ(Impulses(), impulsesBefore + 1);

    Transform& point = *piece.connectors[1];
    const Vec3 goal = point.position() + 1.3f * point.right();
    const Quat target =
        c.rightMagnet ? point.rotation() : math::AngleAxis(-180.0f, {0, 0, 1}) * point.rotation();
    // The first step covers 2 % of the way.
    const Vec3 start = p.body->transform().position();
    w.Step(1);
    ExpectNear(p.body->transform().position(), math::Lerp(start, goal, 0.02f), 1e-5f);
    w.Step(48);
    EXPECT_TRUE(p.pc->aligning);
    EXPECT_NEAR(p.pc->alignDeltaTime, 0.98f, 1e-6f);
    w.Step(1);  // one second of physics time since the stick
    EXPECT_FALSE(p.pc->aligning);
    EXPECT_EQ(p.pc->alignDeltaTime, 0.0f);
    ExpectNear(p.body->transform().position(), goal, 1e-5f);
    EXPECT_LT(AngleBetween(p.body->transform().rotation(), target), 0.01f);
    // And it stays there.
    w.Step(20);
    ExpectNear(p.body->transform().position(), goal, 1e-5f);
}

INSTANTIATE_TEST_SUITE_P(
    Magnets, Sticking,
    testing::Values(
        // Moving against the right axis, the right magnet leads and holds on to red.
        StickCase{"StickableRed", {-1.8f, 0, 0}, {-2, 0, 0}, {{0.2f, 0, 0}, 20.0f}, true},
        // Moving along it, the left magnet leads and holds on to blue, turned half way.
        StickCase{"StickableBlue", {1.8f, 0, 0}, {2, 0, 0}, {{-0.2f, 0, 0}, 200.0f}, false}),
    [](const testing::TestParamInfo<StickCase>& info) {
        return std::string(info.param.rightMagnet ? "RightMagnetOnRed" : "LeftMagnetOnBlue");
    });

TEST_F(MagnetWorld, ATapDuringTheAlignmentLaunchesAtOnce) {
    Piece red = MakePiece("StickableRed", {-1.8f, 0, 0}, {{{0.2f, 0, 0}, 20.0f}});
    Player p = MakePlayer({0, 0, 0});
    w.Step(1);
    TapNow();  // starts play
    p.rb->SetVelocity({-2, 0, 0});
    ASSERT_GT(StepUntil([&] { return p.pc->aligning; }, 60), 0);
    w.Step(10);
    TapNow();
    const Vec3 right = p.body->transform().right();
    EXPECT_FALSE(p.pc->aligning);
    EXPECT_EQ(p.pc->alignDeltaTime, 0.0f);
    EXPECT_FALSE(p.rb->isKinematic);
    EXPECT_EQ(p.root->transform().parent(), nullptr);
    ExpectNear(p.rb->velocity(), 2.0f * right, 1e-5f);
    (void)red;
}

TEST_F(MagnetWorld, TheStickAndTheLaunchEachStepThePieceOffItsLayer) {
    // Stick at s, launch at s + 0.2: the stick's half second ends at launch + 0.3, while the
    // launch's own half second still runs until launch + 0.5.
    const int red = layers::NameToLayer("StickableRed");
    Piece piece = MakePiece("StickableRed", {-1.8f, 0, 0}, {{{0.2f, 0, 0}, 20.0f}});
    Player p = MakePlayer({0, 0, 0});
    w.Step(1);
    TapNow();
    p.rb->SetVelocity({-2, 0, 0});
    ASSERT_GT(StepUntil([&] { return p.pc->aligning; }, 60), 0);
    const double stickTime = w.engine().time().time;
    EXPECT_EQ(piece.go->layer(), layers::kDefault);
    w.Step(9);
    TapNow();  // 0.2 s after the stick
    ASSERT_TRUE(p.pc->timerActive);
    const double launchTime = w.engine().time().time;
    EXPECT_NEAR(launchTime - stickTime, 0.2, 1e-6);

    std::vector<std::pair<double, int>> timeline;
    while (w.engine().time().time < launchTime + 0.8) {
        w.Step(1);
        timeline.emplace_back(w.engine().time().time - launchTime, piece.go->layer());
    }
    for (auto [t, layer] : timeline) {
        if (t < 0.3 - 0.03) {
            EXPECT_EQ(layer, layers::kDefault) << t;
        } else if (t > 0.3 + 0.03) {
            EXPECT_EQ(layer, red) << t;
        }
    }
    // The launch's routine restores the layer a second time: visible when something else
    // changed it in between.
    Piece second = MakePiece("StickableRed", {20, 0, 0}, {{}});
    w.Step(1);
    second.stickable->SwitchLayer();
    w.Step(10);
    second.stickable->SwitchLayer();
    w.Advance(0.35f);
    EXPECT_EQ(second.go->layer(), red);  // the first call's half second is over
    second.go->SetLayer(layers::NameToLayer("Finish"));
    w.Advance(0.2f);
    EXPECT_EQ(second.go->layer(), red);
}

TEST_F(MagnetWorld, TheWrongColourOrDefaultDoesNotStick) {
    struct Case {
        const char* layer;
        size_t impulses;
    } cases[] = {{"StickableBlue", 1}, {"Default", 0}, {"Obstacle", 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.layer);
        w.Load("Main");
        testmain::Controller().gameObject().AddComponent<EffectController>();
        Piece piece = MakePiece(c.layer, {-1.8f, 0, 0}, {{{0.2f, 0, 0}, 0}});
        Player p = MakePlayer({0, 0, 0});
        p.rb->SetVelocity({-2, 0, 0});
        w.Step(1);
        const size_t before = Impulses();
        // Until the right magnet has touched the piece and the bounce is over. The magnet's
        // front meets the piece's face with the body at x = -0.3.
        float nearest = 0.0f;
        for (int i = 0; i < 40; ++i) {
            w.Step(1);
            nearest = std::min(nearest, p.body->transform().position().x);
        }
        EXPECT_EQ(Impulses(), before + c.impulses);
        EXPECT_FALSE(p.rb->isKinematic);
        EXPECT_FALSE(p.pc->aligning);
        EXPECT_FALSE(p.pc->activeMagnet);
        EXPECT_EQ(p.root->transform().parent(), nullptr);
        EXPECT_LT(nearest, -0.28f);  // it did reach the piece
        EXPECT_EQ(piece.go->layer(), layers::NameToLayer(c.layer));
    }
}

TEST_F(MagnetWorld, WithReducedMotionContactsShakeNothing) {
    settings::SetReducedMotion(true);
    Piece piece = MakePiece("StickableRed", {-1.8f, 0, 0}, {{{0.2f, 0, 0}, 0}});
    Player p = MakePlayer({0, 0, 0});
    p.rb->SetVelocity({-2, 0, 0});
    const size_t before = Impulses();
    ASSERT_GT(StepUntil([&] { return p.pc->aligning; }, 60), 0) << "it still sticks";
    EXPECT_EQ(Impulses(), before);
}

TEST_F(MagnetWorld, ContactsAfterTheLevelFailedAreIgnored) {
    Piece piece = MakePiece("StickableRed", {-1.8f, 0, 0}, {{{0.2f, 0, 0}, 0}});
    Player p = MakePlayer({0, 0, 0});
    p.rb->SetVelocity({-2, 0, 0});
    gc().OnLevelFailed();
    const size_t before = Impulses();
    w.Step(3);
    // The failed state also stops the search: no pull towards the red piece.
    EXPECT_EQ(p.rb->velocity(), Vec3(-2, 0, 0));
    float nearest = 0.0f;
    for (int i = 0; i < 40; ++i) {
        w.Step(1);
        nearest = std::min(nearest, p.body->transform().position().x);
    }
    EXPECT_LT(nearest, -0.28f);  // it did reach the piece (touching at x = -0.3)
    EXPECT_EQ(Impulses(), before);
    EXPECT_FALSE(p.pc->aligning);
    EXPECT_FALSE(p.rb->isKinematic);
    EXPECT_EQ(piece.go->layer(), layers::NameToLayer("StickableRed"));
}

// ---------------------------------------------------------------------------------------------
// The finish and the time-out

TEST_F(MagnetWorld, TheFinishEndsTheLevelAndAlignsToItsConnector) {
    Piece finish = MakePiece("Finish", {-1.8f, 0, 0}, {{{0.2f, 0, 0}, 10.0f}});
    Player p = MakePlayer({0, 0, 0});
    w.Step(1);
    TapNow();
    p.rb->SetVelocity({-2, 0, 0});
    ASSERT_GT(StepUntil([&] { return p.pc->aligning; }, 60), 0);
    EXPECT_EQ(State(), GAME_STATE::LEVEL_BONUS);
    EXPECT_TRUE(p.rb->isKinematic);
    EXPECT_EQ(p.root->transform().parent(), nullptr);  // stays where it is in the hierarchy
    EXPECT_EQ(p.pc->activeMagnet, p.right);
    EXPECT_FALSE(p.pc->timerActive);
    EXPECT_FALSE(p.pc->currStickable);
    w.Step(50);
    Transform& point = *finish.connectors[0];
    ExpectNear(p.body->transform().position(), point.position() + 1.3f * point.right(), 1e-5f);
    TapNow();  // the level is over: no launch
    EXPECT_TRUE(p.rb->isKinematic);
}

TEST_F(MagnetWorld, TwoSecondsInTheAirKillThePlayerAndFailTheLevel) {
    Player p = MakePlayer({0, 0, 0}, 0.0f, true);
    w.Step(1);
    Hang(p, p.right);
    TapNow();
    ASSERT_TRUE(p.pc->timerActive);
    w.Step(99);  // 1.98 s of flight
    EXPECT_NEAR(p.pc->timeCounter, 1.98f, 1e-6f);
    EXPECT_TRUE(p.root->activeSelf());
    EXPECT_EQ(State(), GAME_STATE::LEVEL_PLAYING);
    EXPECT_TRUE(DeathBursts().empty());
    const Vec3 at = p.body->transform().position();

    w.Step(1);  // the step at which 2.0 s have passed
    EXPECT_EQ(p.pc->timeCounter, 2.0f);
    EXPECT_EQ(State(), GAME_STATE::LEVEL_FAIL);
    EXPECT_FALSE(p.root->activeSelf());
    EXPECT_TRUE(p.rb->isKinematic);
    EXPECT_TRUE(p.head->GetComponent<Rigidbody>()->isKinematic);
    auto bursts = DeathBursts();
    ASSERT_EQ(bursts.size(), 1u);
    // At the body, killed before that step's simulation; the template's rotation is kept.
    ExpectNear(bursts[0]->transform().position(), at, 1e-4f);
    EXPECT_LT(AngleBetween(bursts[0]->transform().rotation(), math::Euler(0, 45, 0)), 0.01f);
    w.Advance(1.1f);
    EXPECT_TRUE(DeathBursts().empty());
}

TEST_F(MagnetWorld, HoldingNothingDuringPlayFailsAfterTheFlightLimitWithoutATap) {
    // Never caught by a piece: the tap that starts the level finds nothing to launch from.
    Player p = MakePlayer({0, 0, 0});
    w.Step(1);
    TapNow();
    ASSERT_EQ(State(), GAME_STATE::LEVEL_PLAYING);
    w.Step(2);
    EXPECT_TRUE(p.pc->timerActive);
    w.Step(97);
    EXPECT_EQ(State(), GAME_STATE::LEVEL_PLAYING);
    w.Step(1);  // two seconds of play holding nothing
    EXPECT_EQ(State(), GAME_STATE::LEVEL_FAIL);
    EXPECT_FALSE(p.root->activeSelf());
}

TEST_F(MagnetWorld, AHangingPlayerHasNoFlightClock) {
    MakePiece("StickableRed", {-1.8f, 0, 0}, {{{0.2f, 0, 0}, 0.0f}});
    Player p = MakePlayer({0, 0, 0});
    w.Step(1);
    TapNow();  // starts the level; nothing holds on, so the clock runs
    p.rb->SetVelocity({-2, 0, 0});
    ASSERT_GT(StepUntil([&] { return static_cast<bool>(p.pc->activeMagnet); }, 60), 0);
    EXPECT_FALSE(p.pc->timerActive);  // caught in time: the clock stops
    w.Step(300);  // six seconds hanging on
    EXPECT_FALSE(p.pc->timerActive);
    EXPECT_EQ(State(), GAME_STATE::LEVEL_PLAYING);
}

class BelowTheCourse : public MagnetWorld {
  protected:
    /// Puts the ragdoll just above, then just below the course's floor; the second step fails.
    void Drop(bool started, bool hanging) {
        Piece red = MakePiece("StickableRed", {-1.4f, 0, 0}, {{{0.2f, 0, 0}, 0.0f}});
        Player p = MakePlayer({0, 0, 0});
        w.Step(1);
        const float floor = p.pc->courseFloor;
        EXPECT_FLOAT_EQ(floor, -6.0f);  // the lowest piece less the margin
        if (started) TapNow();  // nothing holds on yet: no launch
        if (hanging) Hang(p, p.right);  // caught, and then carried down with its piece
        Transform& moved = hanging ? p.root->transform() : p.body->transform();
        moved.SetPosition({0, floor + 0.5f, 0});
        w.Step(1);
        EXPECT_NE(State(), GAME_STATE::LEVEL_FAIL);
        moved.SetPosition({0, floor - 0.5f, 0});
        w.Step(1);
        EXPECT_EQ(State(), GAME_STATE::LEVEL_FAIL);
        EXPECT_FALSE(p.root->activeSelf());
    }
};

TEST_F(BelowTheCourse, CarriedDownOnAPieceFails) { Drop(true, true); }
TEST_F(BelowTheCourse, DroppedBeforeTheFirstTapFails) { Drop(false, false); }
TEST_F(BelowTheCourse, FallingInFlightFailsBeforeTheFlightLimit) { Drop(true, false); }

TEST_F(MagnetWorld, StartUpFindsItsCompanionsAndRegistersOneListener) {
    Player p = MakePlayer({0, 0, 0});
    p.pc->playerState = PLAYER_STATE::DEAD;
    const size_t listeners = InputController::instance()->pointerDown.size();
    w.Step(1);
    EXPECT_EQ(p.pc->playerState, PLAYER_STATE::IDLE);
    EXPECT_EQ(p.pc->gameController, &gc());
    EXPECT_EQ(p.pc->effectController, gc().GetComponent<EffectController>());
    EXPECT_EQ(p.pc->cameraController, gc().GetComponent<CameraController>());
    EXPECT_EQ(p.pc->rb, p.rb);
    EXPECT_EQ(InputController::instance()->pointerDown.size(), listeners + 1);
    w.Step(5);
    EXPECT_EQ(InputController::instance()->pointerDown.size(), listeners + 1);
}
