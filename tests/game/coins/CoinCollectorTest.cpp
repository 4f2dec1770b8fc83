// The cleared panel's coin spread: ten coins burst out, land one after another, and the counter
// climbs by the coin step to the exact total; the panel shown by the game controller starts the
// spread itself and gives the continue button back once the coins have landed.
#include <gtest/gtest.h>

#include "CoinScene.h"
#include "platform/PrefsService.h"

using namespace eng;
using coinscene::Rt;

namespace {

struct Spread : testing::Test {
    TestWorld w;
    // Dereferences the result directly, so every path passed in must exist in the loaded scene.
    GameObject& Find(const char* path) { return *w.engine().activeScene().Find(path); }
    GameObject& Panel() { return Find("Canvas/LevelCleared"); }
    CoinCollector& Collector() {
        return *Find("Canvas/LevelCleared/Collector").GetComponent<CoinCollector>();
    }
    ui::Button& ContinueButton() {
        return *Find("Canvas/LevelCleared/Continue").GetComponent<ui::Button>();
    }
    std::string Total() { return testmain::TextAt("Canvas/LevelCleared/Total"); }
    int Sounds(const char* clip) { return coinscene::Shared().audio->CountOf(clip); }
    // Counts the coins still on screen by looking for CoinImage among the collector's direct
    // children; a coin's image is gone after it has landed.
    std::vector<GameObject*> CoinImages() {
        std::vector<GameObject*> out;
        for (Transform* t : Collector().transform().children())
            if (t->gameObject().name() == "CoinImage") out.push_back(&t->gameObject());
        return out;
    }
};

TEST(SpreadCounter, ClimbsByTheCoinStepAndTheLastCoinWritesTheTotal) {
    struct Case {
        int won;
        std::vector<std::string> readings;  // the counter after each landing
    };
    // The step is the winnings divided by ten in whole numbers. For 57 it is 5, so nine landings
    // reach 145 and the last writes 100 + 57 = 157, making up the remainder. For 7 the step is 0,
    // and the counter stands still until the last coin.
    const Case cases[] = {
        {57, {"105", "110", "115", "120", "125", "130", "135", "140", "145", "157"}},
        {7, {"100", "100", "100", "100", "100", "100", "100", "100", "100", "107"}},
    };
    for (const Case& c : cases) {
        TestWorld tw;
        coinscene::Options options;
        // Without the starter nothing begins the spread by itself, so the test calls SpreadCoins
        // and knows the exact moment it starts.
        options.withStarter = false;
        coinscene::Register(tw, options);
        tw.Load("Main");
        auto* panel = tw.engine()
                          .activeScene()
                          .Find("Canvas/LevelCleared")
                          ->GetComponent<LevelClearedPanel>();
        // The amounts are set before the panel is shown, so the counter opens on the previous
        // total of 100.
        panel->SetCoins(100, c.won);
        panel->gameObject().SetActive(true);
        tw.Step(1);
        GameObject& collectorGo = *tw.engine().activeScene().Find("Canvas/LevelCleared/Collector");
        CoinCollector& collector = *collectorGo.GetComponent<CoinCollector>();
        ASSERT_TRUE(collector.levelClearedPanel) << "found on the parent when first enabled";
        ASSERT_TRUE(collector.coinTextAnimator);

        // What the counter reads after each landing, and when.
        struct Landing {
            double at;
            std::string text;
        };
        std::vector<Landing> landings;
        int collects = 0;
        const double t0 = time::Time();
        // Notices a landing by the collect sound's count going up, then stores the time and the
        // counter's text. It can record one landing per frame at most, which suffices because
        // landings are 0.05 s, or three frames, apart.
        CreateGameObject("Probe").AddComponent<coinscene::Probe>()->late = [&] {
            int now = coinscene::Shared().audio->CountOf("collect");
            if (now != collects) landings.push_back({time::Time() - t0, collector.coinText->text});
            collects = now;
        };
        EXPECT_EQ(collector.coinText->text, "100") << "the previous total before any landing";
        collector.SpreadCoins();
        // Runs past the last landing, which is due at 1.25 + 9 * 0.05 = 1.70 s.
        tw.Advance(2.0f);

        ASSERT_EQ(landings.size(), 10u) << c.won;
        for (size_t i = 0; i < 10; ++i) {
            EXPECT_EQ(landings[i].text, c.readings[i]) << c.won << ", coin " << i;
            // The tolerance of one and a half frames is 0.025 s, half the gap between two coins,
            // so a coin landing in its neighbour's place would fail.
            EXPECT_NEAR(landings[i].at, 1.25 + 0.05 * static_cast<double>(i), 1.5 / 60.0)
                << "coin " << i;
        }
        EXPECT_EQ(coinscene::Shared().audio->CountOf("spread"), 1);
        EXPECT_EQ(collectorGo.transform().childCount(), 0) << "every coin image is gone";
        Animator* pulse = collector.coinTextAnimator.get();
        EXPECT_EQ(pulse->CurrentStateName(), "GoldPulse");
        EXPECT_LT(pulse->NormalizedTime(), 0.6f) << "pulsed at each landing, from halfway";
    }
}

TEST_F(Spread, CoinsBurstOutAroundTheCollectorAndTheButtonIsLockedFromPointTwoSeconds) {
    coinscene::Options options;
    options.withStarter = false;
    coinscene::Register(w, options);
    w.Load("Main");
    Panel().GetComponent<LevelClearedPanel>()->SetCoins(20, 30);
    Panel().SetActive(true);
    w.Step(1);
    Collector().SpreadCoins();
    // The 11 and 13 frames checked here lie on either side of the 0.2 s delay; until it ends there
    // are no coins, no sound and no locked button.
    w.Step(11);  // 0.183 s
    EXPECT_TRUE(CoinImages().empty());
    EXPECT_TRUE(ContinueButton().interactable);
    EXPECT_EQ(Sounds("spread"), 0);
    w.Step(2);  // 0.217 s
    EXPECT_EQ(CoinImages().size(), 10u);
    EXPECT_FALSE(ContinueButton().interactable);
    EXPECT_EQ(Sounds("spread"), 1);

    w.Step(20);  // 0.55 s: burst over, resting before the flights
    std::vector<Vec2> spots;
    for (GameObject* image : CoinImages()) {
        auto& rt = Rt(*image);
        EXPECT_EQ(rt.sizeDelta, Vec2(64, 64));
        // The burst keeps each coin within 200 units of the collector; the small margin is for
        // rounding.
        EXPECT_LE(glm::length(rt.anchoredPosition), 200.0f + 1e-3f);
        spots.push_back(rt.anchoredPosition);
    }
    EXPECT_NE(spots.front(), spots.back()) << "each coin draws its own point";
    EXPECT_EQ(Total(), "20");

    // Coin 0 is on its way at 1.0 s, heading for the panel's coin icon.
    w.Step(27);
    const Vec3 icon = Find("Canvas/LevelCleared/PanelCoinIcon").transform().position();
    GameObject* first = CoinImages().front();
    // The z coordinate is dropped, so only the distance across the screen plane is compared.
    const float gapBefore =
        glm::length(Vec3(Vec2(first->transform().position()), 0) - Vec3(Vec2(icon), 0));
    w.Step(6);
    const float gapAfter =
        glm::length(Vec3(Vec2(first->transform().position()), 0) - Vec3(Vec2(icon), 0));
    EXPECT_LT(gapAfter, gapBefore);

    // Reaches 2.1 s, after the last landing, so the counter must show 20 + 30 = 50.
    w.Advance(1.0f);
    EXPECT_EQ(Total(), "50");
    EXPECT_FALSE(ContinueButton().interactable) << "the spread alone never gives the button back";
}

TEST_F(Spread, TheClearedPanelStartsItsSpreadAndLetsThePlayerContinueOnceItHasArrived) {
    coinscene::Register(w);
    prefs::SetInt("coins", 100);
    w.Load("Main");
    testmain::Tap(w);
    testmain::Controller().OnLevelEnd();
    w.Advance(2.0f);
    ASSERT_TRUE(Panel().activeSelf()) << "shown by the game controller";
    const int reward = testmain::Controller().currLevelCoins;
    ASSERT_GT(reward, 0);
    EXPECT_EQ(Total(), "100");

    w.Step(20);  // 0.33 s: arrived, the coins are out
    EXPECT_EQ(Sounds("spread"), 1);
    EXPECT_TRUE(ContinueButton().interactable) << "no waiting for the coins";
    EXPECT_TRUE(Collector().counting());
    EXPECT_EQ(Total(), "100");
    w.Step(85);  // 1.75 s: every coin has landed, the counter on its total
    EXPECT_FALSE(Collector().counting());
    EXPECT_TRUE(ContinueButton().interactable);
    EXPECT_EQ(Sounds("collect"), 10);
    EXPECT_EQ(Total(), std::to_string(100 + reward));
    EXPECT_EQ(prefs::GetInt("coins", 0), 100 + reward);

    // Shown again in the same attempt, the panel does not spread a second time.
    Panel().SetActive(false);
    Panel().SetActive(true);
    w.Advance(2.0f);
    EXPECT_EQ(Sounds("spread"), 1);
    EXPECT_TRUE(ContinueButton().interactable);
}

// A player who taps through: a tap during the count lands every coin at once, with one sound,
// on the exact total, and gives the button back even before the panel has arrived.
TEST(SpreadCount, ATapDuringTheCountFinishesItAtOnce) {
    struct Case {
        int frames;  // after the panel shows
        const char* when;
    } cases[] = {{8, "before the coins are out"}, {30, "while they rest"}, {70, "while they land"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.when);
        TestWorld tw;
        coinscene::Register(tw);
        prefs::SetInt("coins", 100);
        tw.Load("Main");
        testmain::Tap(tw);
        testmain::Controller().OnLevelEnd();
        tw.Advance(2.0f);
        auto& scene = tw.engine().activeScene();
        auto* starter = scene.Find("Canvas/LevelCleared")->GetComponent<CoinSpreadStarter>();
        auto* collector = scene.Find("Canvas/LevelCleared/Collector")->GetComponent<CoinCollector>();
        auto* button = scene.Find("Canvas/LevelCleared/Continue")->GetComponent<ui::Button>();
        const int reward = testmain::Controller().currLevelCoins;
        tw.Step(c.frames);
        const int collectsBefore = coinscene::Shared().audio->CountOf("collect");
        ASSERT_TRUE(collector->counting());
        starter->FinishCount();
        EXPECT_FALSE(collector->counting());
        EXPECT_EQ(testmain::TextAt("Canvas/LevelCleared/Total"), std::to_string(100 + reward));
        EXPECT_TRUE(button->interactable);
        EXPECT_EQ(coinscene::Shared().audio->CountOf("collect"), collectsBefore + 1);
        int images = 0;
        tw.Step(1);  // destroyed between frames
        for (Transform* t : collector->transform().children()) images += t->gameObject().name() == "CoinImage";
        EXPECT_EQ(images, 0);
        // Nothing of the count comes later: no sound, no change, no lock.
        tw.Advance(2.0f);
        EXPECT_EQ(coinscene::Shared().audio->CountOf("collect"), collectsBefore + 1);
        EXPECT_EQ(testmain::TextAt("Canvas/LevelCleared/Total"), std::to_string(100 + reward));
        EXPECT_TRUE(button->interactable);
        starter->FinishCount();  // again, after the end: nothing
        EXPECT_EQ(coinscene::Shared().audio->CountOf("collect"), collectsBefore + 1);
    }
}

}  // namespace
