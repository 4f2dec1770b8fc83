// Runners in a shipped level, played from its recorded replay as the game runs it headless: the
// report lists them, and a steady frame of the race allocates nothing.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <sstream>

#include "app/Application.h"
#include "app/GameTypes.h"
#include "app/Session.h"
#include "core/Engine.h"
#include "core/Log.h"
#include "motion/Animator.h"
#include "game/GameController.h"
#include "platform/PointerInput.h"
#include "platform/PrefsService.h"
#include "runners/NPCController.h"
#include "support/AllocCounter.h"

namespace {

const char* kLevel = "/levels/replays/level09.replay.json";

app::Replay LoadReplay() {
    app::Replay replay;
    std::string error;
    EXPECT_TRUE(replay.Load(app::DefaultAssetRoot() + kLevel, error)) << error;
    return replay;
}

GameController* Controller() {
    auto all = eng::FindObjectsOfType<GameController>();
    return all.empty() ? nullptr : all.front();
}

}  // namespace

TEST(RunnerLevel, TheReportListsTheRunnersInSceneOrder) {
    eng::log::SetEcho(false);
    app::Options options;
    options.headless = true;
    options.reportJson = true;
    options.frames = 7200;
    options.replayPath = app::DefaultAssetRoot() + kLevel;
    testing::internal::CaptureStdout();
    const int code = app::Run(options);
    const std::string out = testing::internal::GetCapturedStdout();
    ASSERT_EQ(code, 0);
    std::string last = out.substr(out.find_last_of('{', out.rfind("\"completed\"")));
    auto report = nlohmann::json::parse(last.substr(0, last.find('\n')));
    ASSERT_TRUE(report.at("completed").get<bool>());
    const auto& runners = report.at("runners");
    ASSERT_EQ(runners.size(), 3u);
    std::vector<int> ranks;
    for (const auto& r : runners) {
        EXPECT_EQ(r.at("state"), "DANCE") << r.dump();
        EXPECT_EQ(r.at("surface"), 2) << "the last floor of the short race";
        ranks.push_back(r.at("rank").get<int>());
    }
    std::sort(ranks.begin(), ranks.end());
    EXPECT_EQ(ranks, (std::vector<int>{0, 1, 2}));
}

TEST(RunnerLevel, ASteadyFrameOfTheRaceAllocatesNothing) {
    eng::log::SetEcho(false);
    app::RegisterAllTypes();
    const app::Replay replay = LoadReplay();
    app::Options options;
    options.headless = true;
    eng::EngineConfig config;
    config.seed = replay.seed;
    eng::Engine engine(config);
    app::InstallServices(engine, options);
    // The level's race started as the first tap starts it, with the ragdoll left hanging on its
    // first piece: the magnet game stands still, the rivals race. Played twice with the same
    // seed, the same race: the first attempt grows the engine's pools to the race's needs.
    auto start = [&](const char* scene) {
        eng::prefs::SetInt("level", replay.level);
        eng::prefs::SetInt("failedLevel", replay.failedLevel);
        eng::random::Seed(replay.seed);
        engine.RequestLoad(scene);
        engine.PerformPendingLoad();
        while (!Controller()) engine.Frame(replay.frameDelta);
        engine.Frame(replay.frameDelta);
        GameController& gc = *Controller();
        gc.gameState = GAME_STATE::LEVEL_PLAYING;
        for (auto& onStart : gc.onStart) onStart();
        return eng::FindObjectsOfType<NPCController>();
    };
    start("Boot");
    for (int f = 0; f < 400; ++f) engine.Frame(replay.frameDelta);

    std::vector<NPCController*> npcs = start("Main");
    ASSERT_EQ(npcs.size(), 3u);
    // Each runner's own first times (its animator's jump, its trail) come before the count.
    std::vector<bool> jumped(npcs.size(), false), walled(npcs.size(), false);
    int frame = 0;
    for (; frame < 300; ++frame) {
        engine.Frame(replay.frameDelta);
        for (size_t i = 0; i < npcs.size(); ++i) {
            jumped[i] = jumped[i] || npcs[i]->GetComponent<eng::Animator>()->CurrentStateName() == "jump";
            walled[i] = walled[i] || npcs[i]->jumping;
        }
        auto all = [](const std::vector<bool>& v) { return std::all_of(v.begin(), v.end(), [](bool b) { return b; }); };
        if (all(jumped) && all(walled)) break;
    }
    ASSERT_LT(frame, 300) << "every runner jumped and leapt onto a wall";
    mh::AllocCounter count;
    uint64_t worst = 0;
    int worstFrame = -1, measured = 0;
    // Up to the first finish (the frame of it brings a new state for the first one in).
    auto racing = [&] {
        return std::all_of(npcs.begin(), npcs.end(),
                           [](NPCController* n) { return n->state == NPC_STATE::PLAY; });
    };
    while (measured < 400) {
        count.Reset();
        engine.Frame(replay.frameDelta);
        if (!racing()) break;
        ++measured;
        if (count.allocations() > worst) {
            worst = count.allocations();
            worstFrame = frame + measured;
        }
    }
    EXPECT_EQ(worst, 0u) << "frame " << worstFrame;
    EXPECT_GT(measured, 60) << "measured while the race is on";
}

// A race starts at the first tap, on any frame of the physics step's cycle (six frames to five
// steps). A runner's jump must clear the first hurdle whichever: its lift-off lock ends before
// it has climbed out of the ground tolerance, and a runner still rising is not grounded again.
TEST(RunnerLevel, EveryRaceIsRunWhicheverFrameTheFirstTapFallsOn) {
    eng::log::SetEcho(false);
    for (int level : {8, 12, 13}) {
        for (int phase = 0; phase < 6; ++phase) {
            app::Options options;
            options.headless = true;
            options.reportJson = true;
            options.level = level;
            options.frames = 720;
            options.taps = {(64.0f + static_cast<float>(phase)) / 60.0f};
            testing::internal::CaptureStdout();
            ASSERT_EQ(app::Run(options), 0);
            const std::string out = testing::internal::GetCapturedStdout();
            std::string last = out.substr(out.find_last_of('{', out.rfind("\"completed\"")));
            auto report = nlohmann::json::parse(last.substr(0, last.find('\n')));
            const auto& runners = report.at("runners");
            ASSERT_EQ(runners.size(), 3u) << "level " << level + 1;
            for (const auto& r : runners)
                EXPECT_NE(r.at("state"), "DEATH")
                    << "level " << level + 1 << ", first tap on frame " << 64 + phase;
        }
    }
}
