// The game controller driven as a player would: taps, waits, finishes and failures.
#include <gtest/gtest.h>

#include <cstdint>

#include "analytics/QuorinAnalytics.h"
#include "collectibles/BonusStep.h"
#include "core/TestWorld.h"
#include "motion/Tween.h"
#include "platform/PrefsService.h"
#include "sdk/SdkServices.h"
#include "support/TestMain.h"
#include "ui/CanvasGroup.h"

using namespace eng;
using testmain::BuiltLevel;
using testmain::Controller;
using testmain::TextAt;

namespace {

// Drives a whole scene for each test. The state is read through Controller() at each call, because
// a reload replaces the controller and a kept pointer would be stale.
struct Game : testing::Test {
    TestWorld w;
    // The levels and the scene are registered before the load, which builds the level at once.
    // Preferences a test wants seen must therefore be stored before this call. An editor level of
    // -1 means no override.
    void Start(int levels, int editorLevel = -1) {
        testmain::MakeLevels(levels);
        testmain::RegisterMain(editorLevel);
        w.Load("Main");
    }
    GAME_STATE State() { return Controller().gameState; }
    int Pref(const char* key, int def) { return prefs::GetInt(key, def); }
    bool Shown(const char* path) { return w.engine().activeScene().Find(path)->activeSelf(); }
};

}  // namespace

TEST_F(Game, FirstLaunchShowsLevelOneAndNoCoinsAndWaits) {
    Start(4);
    EXPECT_EQ(TextAt("Canvas/Level"), "LEVEL 1");
    EXPECT_EQ(TextAt("Canvas/TopBar/GoldIcon/Coins"), "0");
    EXPECT_EQ(State(), GAME_STATE::LEVEL_START);
    EXPECT_EQ(BuiltLevel(), "Level0");
    EXPECT_EQ(Controller().normLevelIndex, 0);
}

TEST_F(Game, TheFirstTapStartsPlayAndCallsOnStartOnce) {
    Start(4);
    int calls = 0;
    Controller().onStart.push_back([&] { ++calls; });
    testmain::Tap(w);
    EXPECT_EQ(State(), GAME_STATE::LEVEL_PLAYING);
    // A second tap during play must neither call the listeners again nor change the state.
    testmain::Tap(w);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(State(), GAME_STATE::LEVEL_PLAYING);
}

TEST_F(Game, AFinishStoresProgressAndRewardInOneWriteAndShowsTheRewardAfterTwoSeconds) {
    Start(4);
    testmain::Tap(w);
    Controller().OnLevelEnd();
    EXPECT_EQ(State(), GAME_STATE::LEVEL_BONUS);
    // Progress is stored at the moment of the finish, not when the panel opens, so leaving during
    // the two seconds loses nothing. The 99 passed below as default shows that -1 was really
    // written.
    EXPECT_EQ(Pref("level", 0), 1);
    EXPECT_EQ(Pref("failedLevel", 99), -1);
    EXPECT_EQ(Pref("coins", 0), 15);
    Controller().OnLevelEnd();  // a second finish contact changes nothing
    EXPECT_EQ(Pref("level", 0), 1);

    w.Advance(1.99f);
    EXPECT_FALSE(Shown("Canvas/LevelCleared"));
    // One more frame after 1.99 s crosses the two seconds.
    w.Step(1);
    EXPECT_TRUE(Shown("Canvas/LevelCleared"));
    EXPECT_EQ(State(), GAME_STATE::LEVEL_COMPLETE_PANEL);
    EXPECT_EQ(TextAt("Canvas/LevelCleared/Won"), "<sprite=0> 15+");
    // The panel still shows the total from before the reward, though the stored total is already
    // 15.
    EXPECT_EQ(TextAt("Canvas/LevelCleared/Total"), "0");
    EXPECT_EQ(Pref("coins", 0), 15);
    // The top bar fades out over 0.4 s.
    auto* bar = w.engine().activeScene().Find("Canvas/TopBar")->GetComponent<ui::CanvasGroup>();
    w.Advance(0.45f);
    EXPECT_FLOAT_EQ(bar->alpha, 0.0f);
    // A bonus report after the panel is ignored.
    BonusStep step;
    step.index = 3;
    Controller().OnLevelBonusCollected(step);
    EXPECT_EQ(State(), GAME_STATE::LEVEL_COMPLETE_PANEL);
}

TEST_F(Game, ABonusAfterTheFinishStoresItsLargerRewardWhenItsPanelOpens) {
    Start(4);
    testmain::Tap(w);
    Controller().OnLevelEnd();
    EXPECT_EQ(Pref("coins", 0), 15);  // the plain reward, stored with the finish
    w.Advance(1.0f);
    BonusStep step;
    step.index = 1;
    Controller().OnLevelBonusCollected(step);
    // Now 2.05 s after the finish but only 1.05 s after the bonus, so only the first of the two
    // waits has ended.
    w.Advance(1.05f);  // the finish's panel: the same 15, nothing new to store
    EXPECT_EQ(Pref("coins", 0), 15);
    w.Advance(1.0f);  // the bonus's panel decides the total
    // The bonus reward takes the place of the plain one: 20, not 15 + 20 = 35.
    EXPECT_EQ(Pref("coins", 0), 20);
    EXPECT_EQ(Pref("level", 0), 1);
    EXPECT_EQ(Pref("failedLevel", 99), -1);
}

TEST_F(Game, ACounterAtTheIntegerLimitShowsItsLevelAndStaysThere) {
    prefs::SetInt("level", INT32_MAX);
    Start(4);
    // The label shows the counter plus one, which at this limit no longer fits in 32 bits and has
    // to be worked out in a wider type.
    EXPECT_EQ(TextAt("Canvas/Level"), "LEVEL 2147483648");
    testmain::Tap(w);
    Controller().OnLevelEnd();
    EXPECT_EQ(Pref("level", 0), INT32_MAX);  // held, not wrapped round
    EXPECT_GT(Pref("coins", 0), 0);
}

TEST_F(Game, ConfettiAppearsInFrontOfTheCameraAndGoes) {
    Start(4);
    GameObject* cam = w.engine().activeScene().Find("Main Camera");
    // The camera's children switched on: the confetti seen (its copies wait there, off).
    auto shown = [&] {
        std::vector<Transform*> out;
        for (Transform* t : cam->transform().children())
            if (t->gameObject().activeSelf()) out.push_back(t);
        return out;
    };
    // Read after the load, so the count already holds the copies made with the level. Confetti
    // that made a new object would raise it.
    const int64_t made = w.engine().time().objectsMade;
    testmain::Tap(w);
    Controller().OnLevelEnd();
    // Looked at on both sides of the delay: nothing at 0.69 s, one burst at 0.71 s.
    w.Advance(0.69f);
    EXPECT_TRUE(shown().empty());
    w.Advance(0.02f);
    ASSERT_EQ(shown().size(), 1u);
    Vec3 at = shown()[0]->position();
    // The place expected is 4 units along the camera's forward axis.
    Vec3 expected = cam->transform().position() + 4.0f * cam->transform().forward();
    EXPECT_NEAR(glm::distance(at, expected), 0.0f, 1e-4f);
    EXPECT_EQ(w.engine().time().objectsMade, made) << "a copy made with the level";
    w.Advance(3.0f);
    EXPECT_TRUE(shown().empty());
}

TEST_F(Game, GotoNextLevelReloadsAfterTwoPointNineSeconds) {
    Start(4);
    testmain::Tap(w);
    Controller().OnLevelEnd();
    w.Advance(2.1f);
    // The reference does not keep the controller alive. It turns false once the old controller is
    // destroyed, which marks the moment of the reload.
    Ref<GameController> old(&Controller());
    Controller().GotoNextLevel();
    // Still the old scene at 2.88 s, the new one by 2.93 s.
    w.Advance(2.88f);
    EXPECT_TRUE(old);
    w.Advance(0.05f);
    EXPECT_FALSE(old);
    EXPECT_EQ(TextAt("Canvas/Level"), "LEVEL 2");
    EXPECT_EQ(BuiltLevel(), "Level1");
    EXPECT_EQ(TextAt("Canvas/TopBar/GoldIcon/Coins"), "15");
    EXPECT_EQ(State(), GAME_STATE::LEVEL_START);
}

TEST_F(Game, FailureShowsThePanelAfterPointEightAndRestartReplaysTheLevel) {
    Start(4);
    testmain::Tap(w);
    Controller().OnLevelEnd();
    w.Advance(3.0f);
    Controller().GotoNextLevel();
    w.Advance(3.0f);  // now on the second level
    testmain::Tap(w);
    Controller().OnLevelFailed();
    EXPECT_EQ(State(), GAME_STATE::LEVEL_FAIL);
    // The index of the level is stored, counted from zero, so the second level gives 1.
    EXPECT_EQ(Pref("failedLevel", -1), 1);
    w.Advance(0.79f);
    EXPECT_FALSE(Shown("Canvas/LevelFailed"));
    w.Step(1);
    EXPECT_TRUE(Shown("Canvas/LevelFailed"));
    EXPECT_EQ(State(), GAME_STATE::LEVEL_FAILED_PANEL);
    EXPECT_EQ(Pref("coins", 0), 15) << "a failed attempt stores no coins";
    Controller().RestartLevel();
    // A restart takes effect with the next step, without the 2.9 s wait of going to the next
    // level.
    w.Step(1);
    EXPECT_EQ(BuiltLevel(), "Level1");
    EXPECT_EQ(TextAt("Canvas/Level"), "LEVEL 2");
}

// A finished level stays won: a hazard touched or a time-out reached after the finish, at any
// moment until the panel, stores nothing and shows no failed panel.
TEST_F(Game, AFailureAfterTheFinishChangesNothing) {
    // The failure comes in the same frame as the finish, during the wait for the panel, and half a
    // second after it has opened.
    for (float after : {0.0f, 1.0f, 2.5f}) {
        SCOPED_TRACE(after);
        Start(4);
        testmain::Tap(w);
        Controller().OnLevelEnd();
        w.Advance(after);
        Controller().OnLevelFailed();
        EXPECT_NE(State(), GAME_STATE::LEVEL_FAIL);
        EXPECT_EQ(Pref("failedLevel", 99), -1);
        w.Advance(3.0f);
        EXPECT_FALSE(Shown("Canvas/LevelFailed"));
        EXPECT_TRUE(Shown("Canvas/LevelCleared"));
        EXPECT_EQ(State(), GAME_STATE::LEVEL_COMPLETE_PANEL);
        // Clears the progress this pass has stored, so the next pass starts from the first level
        // again.
        prefs::Store().DeleteAll();
    }
}

TEST_F(Game, AFailureBeforeTheFirstTapKeepsTheLevelFromStarting) {
    Start(4);
    Controller().OnLevelFailed();
    testmain::Tap(w);
    EXPECT_EQ(State(), GAME_STATE::LEVEL_FAIL);
    // The second failure must not start the wait again: the panel is still open one second later.
    Controller().OnLevelFailed();  // ignored in LEVEL_FAIL
    w.Advance(1.0f);
    EXPECT_EQ(State(), GAME_STATE::LEVEL_FAILED_PANEL);
}

TEST_F(Game, TheRandomPhaseNeverDrawsTheEndsNorTheLastDraw) {
    testmain::MakeLevels(10);
    testmain::RegisterMain();
    // With ten levels a counter of 10 is past the end of the list, which is what starts the random
    // phase.
    prefs::SetInt("level", 10);
    std::set<int> seen;
    for (int attempt = 0; attempt < 60; ++attempt) {
        // Read before the load, because the load overwrites it with the new draw.
        int last = prefs::GetInt("lastLevel", 0);
        w.Load("Main");
        int drawn = Controller().normLevelIndex;
        // Indices 0 and 9 are the ends of the list, so eight levels remain. The last check wants
        // each of them drawn at least once in the 60 loads.
        EXPECT_GE(drawn, 1);
        EXPECT_LE(drawn, 8);
        EXPECT_NE(drawn, last);
        EXPECT_EQ(prefs::GetInt("lastLevel", 0), drawn);
        // The label follows the counter and not the level drawn, so it stays the same through all
        // the draws.
        EXPECT_EQ(TextAt("Canvas/Level"), "LEVEL 11");
        seen.insert(drawn);
    }
    EXPECT_EQ(seen.size(), 8u);
}

TEST_F(Game, AFailedLevelInTheRandomPhaseIsReplayed) {
    testmain::MakeLevels(10);
    testmain::RegisterMain();
    prefs::SetInt("level", 12);
    w.Load("Main");
    int drawn = Controller().normLevelIndex;
    testmain::Tap(w);
    Controller().OnLevelFailed();
    for (int i = 0; i < 5; ++i) {
        w.Load("Main");
        // A fresh draw never repeats the last one, so if the stored failure were ignored even the
        // first reload would show another level.
        EXPECT_EQ(Controller().normLevelIndex, drawn);
        EXPECT_EQ(TextAt("Canvas/Level"), "LEVEL 13");
    }
}

TEST_F(Game, ShortListsInTheRandomPhaseStillChooseALevel) {
    struct Case {
        int levels;
        // Leaving out both ends empties a list of one or two, and a list of three keeps only index
        // 1, which is also the last draw here. The rules give way so that a level is still chosen.
        int expected;
    } cases[] = {{1, 0}, {2, 1}, {3, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.levels);
        testmain::MakeLevels(c.levels);
        testmain::RegisterMain();
        // Stored anew in each pass, since a load may rewrite the last draw.
        prefs::SetInt("level", 5);
        prefs::SetInt("lastLevel", 1);
        w.Load("Main");
        EXPECT_EQ(Controller().normLevelIndex, c.expected);
        EXPECT_EQ(BuiltLevel(), "Level" + std::to_string(c.expected));
    }
}

TEST_F(Game, AStoredFailedLevelOutsideTheListCountsAsNone) {
    // Four levels have the indices 0 to 3, so 7 points past the list and the counter decides
    // instead.
    prefs::SetInt("failedLevel", 7);
    Start(4);
    EXPECT_EQ(Controller().normLevelIndex, 0);
    EXPECT_EQ(BuiltLevel(), "Level0");
}

TEST_F(Game, EditorLevelOverridesTheCounterAndTheFailedLevel) {
    prefs::SetInt("level", 1);
    prefs::SetInt("failedLevel", 2);
    // Override 3 differs from both the stored counter 1 and the failed level 2, so the result
    // tells which of them won. The override is also written back as the counter.
    Start(6, 3);
    EXPECT_EQ(Pref("level", 0), 3);
    EXPECT_EQ(Controller().normLevelIndex, 3);
    EXPECT_EQ(TextAt("Canvas/Level"), "LEVEL 4");
}

TEST_F(Game, TheCoinTotalSaturatesInsteadOfWrapping) {
    // Seven below the limit: adding the reward of 15 would pass it by 8.
    prefs::SetInt("coins", 2147483640);
    Start(4);
    testmain::Tap(w);
    Controller().OnLevelEnd();
    w.Advance(2.1f);
    EXPECT_EQ(Pref("coins", 0), 2147483647);
}

TEST_F(Game, AnalyticsGetAStartPerAttemptAndOneComplete) {
    // The version given here comes back as the first part of each progression event.
    sdk::SdkServices& sdk = sdk::Install(w.engine(), {"", "0.9.1"});
    scenes::Register("WithAnalytics", [] {
        CreateGameObject("Analytics").AddComponent<Quorin::Analytics::QuorinAnalytics>();
    });
    w.Load("WithAnalytics");
    Start(4);
    testmain::Tap(w);
    // The failed attempt adds no event of its own. The reload after it gives the second start, so
    // the list is start, start, complete.
    Controller().OnLevelFailed();
    w.Load("Main");
    testmain::Tap(w);
    Controller().OnLevelEnd();
    std::vector<std::string> seen;
    for (const auto& e : sdk.analytics().events())
        if (e.kind == "progression")
            seen.push_back(std::string(sdk::ProgressionStatusName(e.status)) + " " +
                           e.progression01 + " " + e.progression02);
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].substr(seen[0].find(' ')), " 0.9.1 00000");
    EXPECT_EQ(seen[1], seen[0]);
    // The texts after the status name are equal, so the difference can only be the status. A retry
    // is reported under the same level as the first attempt.
    EXPECT_NE(seen[2], seen[0]);
    EXPECT_EQ(seen[2].substr(seen[2].find(' ')), " 0.9.1 00000");
}
