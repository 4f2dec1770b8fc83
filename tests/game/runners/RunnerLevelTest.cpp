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
#include "game/GameController.h"
#include "platform/PointerInput.h"
#include "platform/PrefsService.h"
#include "runners/NPCController.h"
#include "support/AllocCounter.h"

namespace {

const char* kLevel = "/levels/replays/level03.replay.json";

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
    eng::prefs::SetInt("level", replay.level);
    eng::prefs::SetInt("failedLevel", replay.failedLevel);
    engine.RequestLoad("Boot");
    engine.PerformPendingLoad();
    while (!Controller()) engine.Frame(replay.frameDelta);
    eng::input::PointerInput::Get().Play(replay.input, true);

    std::vector<NPCController*> npcs = eng::FindObjectsOfType<NPCController>();
    ASSERT_EQ(npcs.size(), 3u);
    // Before the first tap, through the first hurdles, wall jumps and landings: every pool has
    // grown to what the race needs. Then, on the first floors and risers, with the player
    // hanging on a piece between taps, nothing is allocated.
    for (int f = 0; f < 150; ++f) engine.Frame(replay.frameDelta);
    mh::AllocCounter count;
    uint64_t worst = 0;
    int worstFrame = -1;
    for (int f = 150; f < 200; ++f) {
        count.Reset();
        engine.Frame(replay.frameDelta);
        if (count.allocations() > worst) {
            worst = count.allocations();
            worstFrame = f;
        }
    }
    EXPECT_EQ(worst, 0u) << "frame " << worstFrame;
    int running = 0;
    for (NPCController* npc : npcs) running += npc->state == NPC_STATE::PLAY ? 1 : 0;
    EXPECT_EQ(running, 3) << "measured while the race is on";
}
