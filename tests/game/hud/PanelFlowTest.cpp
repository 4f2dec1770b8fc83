// What happens between the finish and the next level in the shipped "Main", driven like a
// player would: the cleared panel counts once (a bonus step's too), varies from level to level,
// lets a player who taps through go on at once, the cut to the next level never stands still,
// and a pause before the panel cannot skip it.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "app/Application.h"
#include "app/GameTypes.h"
#include "audio/AudioSystem.h"
#include "audio/RecordingAudioBackend.h"
#include "collectibles/BonusLauncher.h"
#include "collectibles/BonusStep.h"
#include "collectibles/CoinCollector.h"
#include "core/TestWorld.h"
#include "game/GameController.h"
#include "game/Reward.h"
#include "hud/PauseMenu.h"
#include "hud/ScreenCurtain.h"
#include "platform/PointerInput.h"
#include "platform/PrefsService.h"
#include "ui/Button.h"
#include "ui/CanvasGroup.h"
#include "ui/Image.h"
#include "ui/RectTransform.h"
#include "ui/Text.h"
#include "ui/UiSystem.h"

using namespace eng;

namespace {

constexpr int kLevel12 = 11;  // a bonus staircase after the finish

class Flow : public testing::Test {
  protected:
    std::unique_ptr<TestWorld> w;

    void SetUp() override {
        // Other tests of this program build a "Main" by code; these play the shipped file.
        scenes::Unregister("Main");
        w = std::make_unique<TestWorld>();
        app::RegisterAllTypes();
        app::Options options;
        options.headless = true;
        options.width = 1080;
        options.height = 1920;
        app::InstallServices(w->engine(), options);
    }
    void Start(int level, int coins = 0) {
        prefs::SetInt("level", level);
        prefs::SetInt("failedLevel", -1);
        prefs::SetInt("coins", coins);
        w->Load("Main");
    }
    GameObject& Find(const std::string& path) {
        GameObject* go = w->engine().activeScene().Find(path);
        if (!go) throw std::runtime_error("no object " + path);
        return *go;
    }
    template <class T>
    T& Get(const std::string& path) {
        T* c = Find(path).GetComponent<T>();
        if (!c) throw std::runtime_error("no component on " + path);
        return *c;
    }
    std::string TextOf(const std::string& path) { return Get<ui::Text>(path).text; }
    GameController& gc() { return *FindObjectOfType<GameController>(); }
    Vec2 CentreOf(const std::string& path) {
        ui::UiSystem::Get().Layout();
        auto corners = static_cast<ui::RectTransform&>(Find(path).transform()).GetWorldCorners();
        return Vec2((corners[0] + corners[2]) * 0.5f);
    }
    /// A press at this pixel in the next frame, released in the one after.
    void TapAt(Vec2 at) {
        input::InputScript s;
        s.Tap(0, at, 1);
        input::PointerInput::Get().Play(s, true);
    }
    /// Starts play with a tap on the middle of the screen.
    void Begin() {
        w->Step(40);  // past the hub's first half second, which takes no press
        TapAt({540, 960});
        w->Step(3);
        if (gc().gameState != GAME_STATE::LEVEL_PLAYING) throw std::runtime_error("the tap did not start the level");
    }
    bool PanelUp() { return Find("Canvas/LevelClearedPanel").activeInHierarchy(); }
    /// Sounds played from the cleared panel's own source (its spread and its coins).
    int PanelSounds(const std::string& clipEnd) {
        auto* record = audio::System().backendAs<RecordingAudioBackend>();
        int n = 0;
        for (const auto& p : record->played())
            n += p.source && p.source->name() == "LevelClearedPanel" && p.clip->name().ends_with(clipEnd);
        return n;
    }
};

}  // namespace

// A bonus step reached late in the 2 s after the finish: the panel opens with the step's reward
// and counts once from the level-start total up to the total stored for the step.
TEST_F(Flow, TheBonusPanelCountsOnceToTheStoredTotalWhereverTheLandingFalls) {
    for (float landing : {1.6f, 1.75f, 1.95f}) {
        SCOPED_TRACE(landing);
        w.reset();
        SetUp();
        Start(kLevel12, 1000);
        Begin();
        // The flight is scripted here: the landing comes exactly when the case says.
        FindObjectOfType<BonusLauncher>()->SetEnabled(false);
        BonusStep* step = nullptr;
        for (BonusStep* s : FindObjectsOfType<BonusStep>())
            if (s->index == 4) step = s;
        ASSERT_NE(step, nullptr);
        gc().OnLevelEnd();
        const double finish = time::Time();
        while (time::Time() - finish < landing - 1e-4) w->Step(1);
        gc().OnLevelBonusCollected(*step);

        const int reward = game::LevelReward(gc().currLevelIndex, 4);
        const std::string won = "<sprite=0> " + std::to_string(reward) + "+";
        std::vector<int> totals;
        for (int i = 0; i < 360; ++i) {
            w->Step(1);
            if (!PanelUp()) continue;
            EXPECT_EQ(TextOf("Canvas/LevelClearedPanel/Panel/CoinWonText"), won) << "frame " << i;
            const int total = std::stoi(TextOf("Canvas/LevelClearedPanel/Panel/CoinText"));
            if (totals.empty() || totals.back() != total) totals.push_back(total);
        }
        ASSERT_GE(totals.size(), 2u);
        EXPECT_EQ(totals.front(), 1000);
        EXPECT_TRUE(std::is_sorted(totals.begin(), totals.end())) << "the count started over";
        EXPECT_EQ(totals.back(), 1000 + reward);
        EXPECT_EQ(prefs::GetInt("coins", 0), 1000 + reward);
        EXPECT_EQ(gc().shownBonusIndex, 4);
        EXPECT_EQ(PanelSounds("/sounds/whoosh.json"), 1) << "one spread";
    }
}

// Twenty levels in a row: the cleared panel draws its picture and its line each time it opens.
TEST_F(Flow, TheClearedPanelsVaryFromLevelToLevel) {
    Start(0);
    std::set<const ui::Sprite*> emojis;
    std::set<std::string> lines;
    for (int level = 0; level < 20; ++level) {
        SCOPED_TRACE(level);
        Ref<GameController> before(&gc());
        Begin();
        gc().OnLevelEnd();
        w->Advance(2.05f);
        ASSERT_TRUE(PanelUp());
        emojis.insert(Get<ui::Image>("Canvas/LevelClearedPanel/Panel/Emoji").sprite);
        lines.insert(TextOf("Canvas/LevelClearedPanel/Panel/MotivationText"));
        w->Advance(0.4f);
        TapAt(CentreOf("Canvas/LevelClearedPanel/Panel/ContinueButton"));
        w->Advance(3.0f);
        ASSERT_FALSE(before) << "the next level opened";
    }
    EXPECT_GE(emojis.size(), 3u);
    EXPECT_GE(lines.size(), 3u);
}

// A player who taps through: a tap on the panel as it opens ends the count, Continue takes the
// next tap, and the next level is playable 2.0 + 0.3 + 2.9 s after the finish. From Continue to
// the next level something moves in every frame: the panel leaving, the curtain closing over the
// finished scene with the next level's number, its bar filling, and the curtain opening again.
TEST_F(Flow, APlayerWhoTapsThroughReachesTheNextLevelWithoutAStillFrame) {
    Start(0);
    Begin();
    gc().OnLevelEnd();
    const double finish = time::Time();
    Ref<GameController> old(&gc());
    while (!PanelUp()) w->Step(1);
    const double panel = time::Time();
    TapAt(CentreOf("Canvas/LevelClearedPanel/Panel/Emoji"));  // on the card, not the button
    w->Step(1);
    EXPECT_FALSE(FindObjectOfType<CoinCollector>()->counting()) << "the tap ended the count";
    EXPECT_EQ(TextOf("Canvas/LevelClearedPanel/Panel/CoinText"), std::to_string(gc().currLevelCoins));
    auto& button = Get<ui::Button>("Canvas/LevelClearedPanel/Panel/ContinueButton");
    while (!button.interactable) w->Step(1);
    const double usable = time::Time();
    EXPECT_LE(usable - panel, 0.35) << "Continue is usable once the panel has arrived";
    TapAt(CentreOf("Canvas/LevelClearedPanel/Panel/ContinueButton"));
    w->Step(2);  // pressed and released: clicked
    const double pressed = time::Time();
    EXPECT_EQ(TextOf("Canvas/Curtain/Title"), "LEVEL 2");

    struct Look {
        float panelAlpha, curtain, fill;
        bool operator==(const Look&) const = default;
    };
    auto look = [&]() -> Look {
        GameObject* p = w->engine().activeScene().Find("Canvas/LevelClearedPanel");
        const float panelAlpha = p && p->activeInHierarchy() ? p->GetComponent<ui::CanvasGroup>()->alpha : 0.0f;
        return {panelAlpha, FindObjectOfType<ScreenCurtain>()->alpha(),
                FindObjectOfType<ScreenCurtain>()->progressFill->GetFillAmount()};
    };
    Look last = look();
    int still = 0;
    while (old) {
        w->Step(1);
        const Look now = look();
        still += now == last;
        last = now;
        ASSERT_LT(time::Time() - pressed, 3.5) << "the next level never came";
    }
    const double next = time::Time();
    EXPECT_EQ(gc().gameState, GAME_STATE::LEVEL_START);
    EXPECT_EQ(TextOf("Canvas/Curtain/Title"), "LEVEL 2") << "the new level opens under its number";
    EXPECT_EQ(still, 0) << "frames in which nothing moved between Continue and the next level";
    EXPECT_NEAR(next - pressed, 2.9, 0.05);
    EXPECT_LT(next - finish, 2.0 + 0.35 + 2.9 + 0.1);
    // The curtain opens on the new level within its fade, and takes no press meanwhile.
    w->Advance(0.4f);
    EXPECT_FLOAT_EQ(FindObjectOfType<ScreenCurtain>()->alpha(), 0.0f);
}

// Paused between the finish and the cleared panel: the pause panel offers no restart (its other
// buttons close up), a restart asked for anyway only resumes, and the panel comes once with the
// reward, in the same level.
TEST_F(Flow, APauseBeforeTheClearedPanelCannotSkipIt) {
    Start(0);
    Begin();
    auto& menu = Get<PauseMenu>("PauseMenu");
    const std::string restart = "Canvas/PausePanel/Window/RestartButton";
    const std::string sound = "Canvas/PausePanel/Window/SettingsButton";
    auto y = [&](const std::string& path) {
        return static_cast<ui::RectTransform&>(Find(path).transform()).anchoredPosition.y;
    };
    // In play the restart is offered.
    menu.Pause();
    ASSERT_TRUE(menu.isPaused);
    EXPECT_TRUE(Find(restart).activeSelf());
    const float soundY = y(sound), restartY = y(restart);
    menu.Resume();
    w->Step(1);

    Ref<GameController> controller(&gc());
    gc().OnLevelEnd();
    w->Advance(1.0f);
    TapAt(CentreOf("Canvas/TopBar/PauseButton"));
    w->Step(2);
    ASSERT_TRUE(menu.isPaused);
    EXPECT_FALSE(Find(restart).activeSelf());
    EXPECT_FLOAT_EQ(y(sound), restartY) << "the buttons below close up";
    EXPECT_GT(soundY, -1e9f);
    w->Step(30);
    EXPECT_FALSE(PanelUp()) << "nothing goes on while paused";
    menu.Restart();
    EXPECT_FALSE(menu.isPaused);
    w->Step(2);
    EXPECT_TRUE(controller) << "no reload";
    w->Advance(1.1f);
    EXPECT_TRUE(PanelUp());
    EXPECT_EQ(gc().gameState, GAME_STATE::LEVEL_COMPLETE_PANEL);
    EXPECT_EQ(prefs::GetInt("level", 0), 1);
    EXPECT_EQ(prefs::GetInt("coins", 0), game::LevelReward(1, 0));
    w->Advance(3.0f);
    EXPECT_TRUE(controller);
    EXPECT_EQ(PanelSounds("/sounds/whoosh.json"), 1) << "the reward is shown once";
}
