// The turn order: sending a player to the back, by place and by player, and switching turns.
#include <gtest/gtest.h>

#include "camera/CameraController.h"
#include "game/TurnController.h"
#include "player/PlayerController.h"
#include "support/TestMain.h"
#include "vcam/VirtualCamera.h"

using namespace eng;

namespace {

// Checks how the turn list is reordered, writing a list as a string of one-letter player names so
// that a whole order compares in one expectation. The fixture loads a one-level "Main", then makes
// four disabled players, A to D, and a controller. A test refills the list through Set, acts on
// the controller and reads the result through Order. The switching test also follows the turn
// index and the camera's target.
class Turns : public testing::Test {
  protected:
    TestWorld w;
    TurnController* turns = nullptr;
    PlayerController* p[4] = {};

    void SetUp() override {
        log::SetEcho(false);
        testmain::MakeLevels(1);
        testmain::RegisterMain();
        w.Load("Main");
        // Players that only stand in the list: switched off, they never run.
        for (int i = 0; i < 4; ++i) {
            p[i] = CreateGameObject(std::string(1, static_cast<char>('A' + i)))
                       .AddComponent<PlayerController>();
            p[i]->SetEnabled(false);
        }
        turns = CreateGameObject("Turns").AddComponent<TurnController>();
    }

    void Set(std::initializer_list<int> order) {
        turns->players.clear();
        for (int i : order) turns->players.push_back(p[i]);
    }
    // An empty reference shows as "?", so a lost player gives a readable mismatch.
    std::string Order() const {
        std::string s;
        for (const auto& r : turns->players) s += r ? r->gameObject().name() : "?";
        return s;
    }
};

}  // namespace

TEST_F(Turns, SendToEndByPlace) {
    struct Case {
        int index;
        const char* after;
    } cases[] = {{0, "BCA"}, {1, "ACB"}, {2, "ABC"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        Set({0, 1, 2});
        turns->SendToEnd(c.index);
        EXPECT_EQ(Order(), c.after);
    }
    for (int bad : {-1, 3}) {
        SCOPED_TRACE(bad);
        Set({0, 1, 2});
        EXPECT_THROW(turns->SendToEnd(bad), std::out_of_range);
        EXPECT_EQ(Order(), "ABC") << "nothing changes";
    }
}

TEST_F(Turns, SendToEndByPlayer) {
    // A player outside the list is simply appended (D after AB). One listed twice loses just its
    // first entry and gains one at the back: ABA becomes BA, then BAA.
    struct Case {
        std::initializer_list<int> before;
        int player;
        const char* after;
    } cases[] = {{{0, 1}, 3, "ABD"}, {{0, 1, 2}, 0, "BCA"}, {{0, 1, 0}, 0, "BAA"}, {{}, 2, "C"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.after);
        Set(c.before);
        turns->SendToEnd(p[c.player]);
        EXPECT_EQ(Order(), c.after);
    }
}

TEST_F(Turns, SwitchingTurnsMovesTheFrontToTheBackAndTheCamerasOnToTheNext) {
    w.Step(1);
    ASSERT_TRUE(turns->cameraController);
    Set({0, 1, 2});
    turns->SwitchToNextPlayer();
    EXPECT_EQ(Order(), "BCA");
    EXPECT_EQ(turns->currPlayerIndex, 1);
    auto& cams = turns->cameraController->cams;
    ASSERT_FALSE(cams.empty());
    EXPECT_EQ(cams[0]->follow.get(), &p[1]->transform());
    turns->SwitchToNextPlayer();
    // The list goes from BCA through CAB to ABC while the index goes from 1 through 2 and wraps to
    // 0, three being the size of the list.
    turns->SwitchToNextPlayer();
    EXPECT_EQ(Order(), "ABC");
    EXPECT_EQ(turns->currPlayerIndex, 0);
    turns->players.clear();
    turns->SwitchToNextPlayer();
    EXPECT_EQ(turns->currPlayerIndex, 0) << "an empty list has no turns";
}
