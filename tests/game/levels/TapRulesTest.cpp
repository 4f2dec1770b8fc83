// What a tap reaches in the shipped game: a press on a control is the control's, and a restart
// tapped in a hurry restarts once, leaving the ragdoll hanging in the level it opens.
#include <gtest/gtest.h>

#include <set>

#include "platform/PointerInput.h"
#include "player/PlayerController.h"
#include "support/ShippedLevel.h"
#include "ui/RectTransform.h"

using namespace eng;
using namespace testmain;

namespace {

/// Each load of Main makes a new controller; the memory may be reused, the handle is not.
using Controllers = std::set<std::pair<uint32_t, uint32_t>>;
void Note(Controllers& seen, GameController* gc) {
    if (gc) seen.insert({gc->handle().index, gc->handle().generation});
}

Vec2 ScreenCentre(const std::string& path) {
    GameObject* go = Engine::Current().activeScene().Find(path);
    if (!go) throw std::runtime_error("no " + path);
    auto corners = static_cast<ui::RectTransform&>(go->transform()).GetWorldCorners();
    return Vec2(corners[0] + corners[2]) * 0.5f;
}

PlayerController& Player() {
    auto all = FindObjectsOfType<PlayerController>();
    if (all.empty()) throw std::runtime_error("no player");
    return *all.front();
}

}  // namespace

TEST(TapRules, RapidTapsOnRestartRestartOnceAndTheRagdollStaysOnItsPiece) {
    ShippedLevel run(ShippedReplays().front(), /*withTaps=*/false);
    run.Frames(60);  // the ragdoll settles on its first piece
    run.controller()->OnLevelFailed();
    run.Frames(60);
    ASSERT_EQ(run.controller()->gameState, GAME_STATE::LEVEL_FAILED_PANEL);
    const Vec2 restart = ScreenCentre("Canvas/LevelFailedPanel/Panel/RestartButton");

    input::InputScript taps;
    for (int i = 0; i < 4; ++i) taps.Tap(i * 8, restart, 1);  // four taps in half a second
    input::PointerInput::Get().Play(taps, true);
    Controllers controllers;
    Note(controllers, run.controller());
    run.Frames(120, [&](int) { Note(controllers, run.controller()); });
    EXPECT_EQ(controllers.size(), 2u) << "the failed level and one restart of it";
    GameController& gc = *run.controller();
    EXPECT_EQ(gc.gameState, GAME_STATE::LEVEL_START);
    EXPECT_TRUE(Player().activeMagnet) << "the ragdoll hangs on its first piece";
    EXPECT_FALSE(Player().timerActive);
}

TEST(TapRules, APressOnTheContinueButtonIsNotATapOfTheGame) {
    ShippedLevel run(ShippedReplays().front());
    ASSERT_GT(run.UntilPanel(3600), 0);
    ASSERT_EQ(run.controller()->gameState, GAME_STATE::LEVEL_COMPLETE_PANEL);
    run.Frames(150);  // the coin spread gives the button back
    int gameTaps = 0;
    const Vec2 at = ScreenCentre("Canvas/LevelClearedPanel/Panel/ContinueButton");
    input::InputScript tap;
    tap.Tap(0, at, 1);
    input::PointerInput::Get().Play(tap, true);
    run.Frames(3, [&](int) { gameTaps += input::PointerInput::Get().buttonDown() ? 1 : 0; });
    EXPECT_EQ(gameTaps, 0);
    // The button did take it: 2.9 s later the next level opens.
    Controllers controllers;
    Note(controllers, run.controller());
    run.Frames(200, [&](int) { Note(controllers, run.controller()); });
    EXPECT_EQ(controllers.size(), 2u);
    EXPECT_EQ(run.controller()->currLevelIndex, 1);
}
