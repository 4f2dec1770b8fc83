// The bonus finale in the shipped levels: after the finish the ragdoll is flung onto a step,
// gates change the multiplier on the way, the step reached sets the bonus index, and the stored
// coins are the reward for that index. Gems on the way are picked up.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/HeadlessAttempt.h"
#include "core/TestWorld.h"
#include "app/Session.h"
#include "collectibles/BonusLauncher.h"
#include "collectibles/BonusSection.h"
#include "collectibles/CollectiblePickup.h"
#include "game/GameController.h"
#include "game/Reward.h"
#include "platform/PrefsService.h"

namespace {

std::vector<std::string> ShippedReplays() {
    std::vector<std::string> out;
    for (const auto& e : std::filesystem::directory_iterator(std::string(MH_SOURCE_DIR) +
                                                             "/assets/levels/replays"))
        if (e.path().string().ends_with(".replay.json")) out.push_back(e.path().string());
    std::sort(out.begin(), out.end());
    return out;
}

struct Played {
    app::RunReport report;
    int storedCoins = 0;
    int levelCounter = 0;
    bool hasBonus = false;
    int landingStep = -1;   ///< the step the launcher aimed at last
    int launchMultiplier = 0, finalMultiplier = 0;
    int pickupsAtStart = 0, pickupsAtEnd = 0;
};

Played Play(const std::string& path) {
    app::Replay replay;
    std::string error;
    EXPECT_TRUE(replay.Load(path, error)) << error;
    Played p;
    app::HeadlessAttempt attempt(app::Options{}, replay);
    EXPECT_TRUE(attempt.Start());
    p.pickupsAtStart = static_cast<int>(eng::FindObjectsOfType<CollectiblePickup>().size());
    attempt.Play(replay.input);
    BonusLauncher* launcher = eng::FindObjectOfType<BonusLauncher>();
    p.hasBonus = launcher != nullptr;
    bool wasLaunched = false;
    while (!attempt.watch().finished() && attempt.frame() < 7200) {
        attempt.Frame();
        if (launcher && launcher->launched && !wasLaunched) {
            wasLaunched = true;
            p.launchMultiplier = launcher->multiplier;
        }
    }
    if (launcher) {
        p.finalMultiplier = launcher->multiplier;
        p.landingStep = launcher->StepIndexFor(launcher->multiplier);
    }
    p.pickupsAtEnd = static_cast<int>(eng::FindObjectsOfType<CollectiblePickup>().size());
    p.report = attempt.watch().report();
    p.storedCoins = eng::prefs::GetInt("coins", 0);
    p.levelCounter = eng::FindObjectOfType<GameController>()->currLevelIndex;
    return p;
}

}  // namespace

TEST(BonusFinale, EveryShippedReplayStoresTheRewardOfTheStepItReaches) {
    int withBonus = 0;
    for (const std::string& path : ShippedReplays()) {
        SCOPED_TRACE(path);
        Played p = Play(path);
        ASSERT_TRUE(p.report.completed);
        EXPECT_EQ(p.report.state, "LEVEL_COMPLETE_PANEL");
        // Headless progress starts from nothing: the stored total is this level's reward.
        EXPECT_EQ(p.storedCoins, game::LevelReward(p.levelCounter, p.report.bonusIndex));
        EXPECT_EQ(p.report.coins, p.storedCoins);
        if (!p.hasBonus) {
            EXPECT_EQ(p.report.bonusIndex, 0);
            continue;
        }
        // The step reached is the one the (last) aim of the flight was for.
        EXPECT_EQ(p.report.bonusIndex, p.landingStep);
        if (p.report.bonusIndex > 0) ++withBonus;
    }
    EXPECT_GE(withBonus, 4) << "bonus finales reached in the shipped replays";
}

TEST(BonusFinale, LevelThirteensGateDoublesTheMultiplierAndItsGemsArePickedUp) {
    Played p = Play(std::string(MH_SOURCE_DIR) + "/assets/levels/replays/level13.replay.json");
    ASSERT_TRUE(p.hasBonus);
    ASSERT_GE(p.launchMultiplier, 1);
    EXPECT_EQ(p.finalMultiplier, 2 * p.launchMultiplier);
    EXPECT_GT(p.report.bonusIndex, 0);
    EXPECT_EQ(p.pickupsAtStart, 2);
    EXPECT_EQ(p.pickupsAtEnd, 0);
}

TEST(BonusLauncher, CoinsAndMultipliersMapOntoSteps) {
    eng::TestWorld w;
    auto* section = w.Create("Steps").AddComponent<BonusSection>();
    section->numSteps = 8;  // no step prefab: the count comes from numSteps
    auto* launcher = w.Create("Launcher").AddComponent<BonusLauncher>();
    launcher->staircase = section;
    launcher->coinsPerStep = 4;
    struct Case {
        int coins, multiplier;
    } coins[] = {{0, 1}, {3, 1}, {4, 2}, {11, 3}, {12, 4}, {-5, 1}};
    for (const Case& c : coins) EXPECT_EQ(launcher->MultiplierForCoins(c.coins), c.multiplier) << c.coins;
    struct Step {
        int multiplier, index;
    } steps[] = {{1, 0}, {2, 1}, {8, 7}, {9, 7}, {600, 7}, {0, 0}, {-3, 0}};
    for (const Step& s : steps) EXPECT_EQ(launcher->StepIndexFor(s.multiplier), s.index) << s.multiplier;
}
