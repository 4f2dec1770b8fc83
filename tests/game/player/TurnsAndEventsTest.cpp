// What a level wires to its pieces and players: a piece's first-stick event, raised once per
// attempt whichever ragdoll sticks; and two ragdolls taking turns, a tap moving only the one
// whose turn it is, a landing passing the turn and the cameras with it.
#include "MagnetFixture.h"
#include "camera/CameraController.h"
#include "content/Event.h"
#include "content/Reflect.h"
#include "game/TurnController.h"
#include "player/Stickable.h"
#include "util/Course.h"
#include "vcam/VirtualCamera.h"

using namespace eng;
using namespace magnettest;

namespace {

/// Counts the calls its event makes.
class Counter : public Component {
  public:
    int calls = 0;
    void Count() { ++calls; }
};

}  // namespace

TEST_F(MagnetWorld, APiecesFirstStickRaisesItsEventOnceInAnAttempt) {
    static bool registered = false;
    if (!registered) {
        content::Reflect<Counter>().Method("Count", &Counter::Count);
        registered = true;
    }
    Piece piece = MakePiece("StickableRed", {-1.8f, 0, 0}, {{{0.2f, 0, 0}, 0.0f}});
    GameObject& listener = CreateGameObject("Listener");
    auto* counter = listener.AddComponent<Counter>();
    piece.stickable->onFirstStick.calls.push_back({&listener, "Counter", "Count", {}});
    Player p = MakePlayer({0, 0, 0});
    w.Step(1);
    TapNow();
    p.rb->SetVelocity({-2, 0, 0});
    ASSERT_GT(StepUntil([&] { return p.pc->aligning; }, 60), 0);
    EXPECT_EQ(counter->calls, 1);
    EXPECT_TRUE(piece.stickable->stuck());
    // Off the piece and back on it (once it is back on its layer): no second call.
    ASSERT_GT(StepUntil([&] { return !p.pc->aligning; }, 80), 0);
    TapNow();
    ASSERT_FALSE(p.pc->activeMagnet);
    w.Advance(0.6f);
    p.rb->SetVelocity({-3, 0, 0});
    ASSERT_GT(StepUntil([&] { return static_cast<bool>(p.pc->activeMagnet); }, 80), 0);
    EXPECT_EQ(p.pc->currStickable.get(), piece.stickable);
    EXPECT_EQ(counter->calls, 1);
}

namespace {

class TakingTurns : public MagnetWorld {
  protected:
    Player a, b;
    Piece pa, pb;
    TurnController* turns = nullptr;

    void SetUp() override {
        MagnetWorld::SetUp();
        pa = MakePiece("StickableRed", {-1.8f, 0, 0}, {{{0.2f, 0, 0}, 180.0f}});
        pb = MakePiece("StickableBlue", {11.8f, 0, 0}, {{{-0.2f, 0, 0}, 0.0f}});
        a = MakePlayer({0, 0, 0}, 0.0f, true);
        b = MakePlayer({10, 0, 0}, 0.0f, true);
        turns = CreateGameObject("Turns").AddComponent<TurnController>();
        turns->players = {a.pc, b.pc};
        w.Step(1);
        Hang(a, a.right);
        Hang(b, b.left);
    }
};

}  // namespace

TEST_F(TakingTurns, ATapLaunchesOnlyThePlayerWhoseTurnItIs) {
    ASSERT_TRUE(turns->IsTurnOf(a.pc));
    EXPECT_FALSE(turns->IsTurnOf(b.pc));
    EXPECT_EQ(TurnController::CurrentPlayer(), a.pc);
    EXPECT_EQ(TurnController::TurnTakers(), 2);
    TapNow();
    EXPECT_FALSE(a.pc->activeMagnet) << "the turn's player is off";
    EXPECT_TRUE(b.pc->activeMagnet) << "the other one still hangs";
    EXPECT_TRUE(b.rb->isKinematic);
    // In flight, still the first player's turn: another tap moves nobody.
    TapNow();
    EXPECT_TRUE(b.pc->activeMagnet);
    EXPECT_EQ(turns->current(), a.pc);
}

TEST_F(TakingTurns, ALandingPassesTheTurnAndTheCamerasFollowTheNextHead) {
    TapNow();
    a.rb->SetVelocity({-2, 0, 0});
    ASSERT_GT(StepUntil([&] { return static_cast<bool>(a.pc->activeMagnet); }, 60), 0);
    w.Step(1);
    EXPECT_EQ(turns->current(), b.pc);
    EXPECT_EQ(turns->currPlayerIndex, 1);
    auto* cams = gc().GetComponent<CameraController>();
    ASSERT_NE(cams, nullptr);
    ASSERT_FALSE(cams->cams.empty());
    EXPECT_EQ(cams->cams.front()->follow.get(), b.head ? &b.head->transform() : nullptr);
    // Now the second one moves and the first stays.
    StepUntil([&] { return !a.pc->aligning; }, 80);
    TapNow();
    EXPECT_FALSE(b.pc->activeMagnet);
    EXPECT_TRUE(a.pc->activeMagnet);
}

TEST_F(TakingTurns, WithoutTurnsEveryTapGoesToThePlayer) {
    turns->players.clear();
    EXPECT_TRUE(turns->IsTurnOf(a.pc));
    EXPECT_TRUE(turns->IsTurnOf(b.pc));
    EXPECT_EQ(TurnController::TurnTakers(), 1);
    TapNow();
    EXPECT_FALSE(a.pc->activeMagnet);
    EXPECT_FALSE(b.pc->activeMagnet);
}

TEST(CourseTurns, EachPlayersNextPieceIsAsManyPlacesOnAsThereArePlayers) {
    TestWorld w;
    std::vector<Transform*> course;
    for (int i = 0; i < 7; ++i) course.push_back(&w.Create("P" + std::to_string(i)).transform());
    struct Case {
        int current, stride, next;  // -1: none
    } cases[] = {{0, 1, 1}, {5, 1, 6}, {6, 1, -1}, {0, 2, 2}, {1, 2, 3}, {4, 2, 6}, {5, 2, 6},
                 {6, 2, -1}, {-1, 2, 2}, {-1, 1, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.current << " stride " << c.stride);
        Transform* got = util::NextOnCourse(course, c.current >= 0 ? course[c.current] : nullptr, c.stride);
        EXPECT_EQ(got, c.next >= 0 ? course[c.next] : nullptr);
    }
}
