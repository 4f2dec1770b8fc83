// Trials in forked copies of a started level: each plays as a fresh headless run of its taps.
#include <gtest/gtest.h>

#include "app/Session.h"
#include "support/TempDir.h"
#include "tools/PlayBack.h"
#include "tools/TrialRunner.h"

using tools::Trial;
using tools::TrialEvent;
using tools::TrialRunner;

namespace {

/// The first level's taps from its shipped replay, as frames.
std::vector<int64_t> ShippedTaps() {
    app::Replay replay;
    std::string error;
    EXPECT_TRUE(replay.Load(std::string(MH_SOURCE_DIR) + "/assets/levels/replays/level01.replay.json", error))
        << error;
    std::vector<int64_t> taps;
    for (const auto& e : replay.input.events())
        if (e.event.type == eng::input::PointerEventType::Down) taps.push_back(e.frame);
    return taps;
}

}  // namespace

TEST(TrialRunner, TrialsMatchAFreshRunAndEachOtherAndReportWhatHappened) {
    const std::vector<int64_t> taps = ShippedTaps();
    ASSERT_FALSE(taps.empty());

    // The same taps played back by the binary in a process of its own.
    app::Replay replay;
    replay.level = 0;
    replay.input = app::TapFrameScript(taps, 1080, 1920);
    mh::TempDir dir("mh_trial_runner");
    const std::string path = dir / "level01.replay.json";
    std::string error;
    ASSERT_TRUE(replay.Save(path, error)) << error;
    app::RunReport fresh;
    ASSERT_TRUE(tools::PlayBack(MH_BINARY, path, "", fresh, error)) << error;
    ASSERT_TRUE(fresh.completed);

    TrialRunner runner(0, replay.seed, 2);
    ASSERT_TRUE(runner.ready());
    EXPECT_GT(runner.layout().levelCount, 1);
    EXPECT_TRUE(runner.layout().hasFinish);
    EXPECT_FALSE(runner.layout().pieces.empty());
    Trial full;
    full.taps = taps;
    full.until = Trial::Until::PanelShown;
    Trial none;  // no tap: the ragdoll takes its first hold and hangs there
    none.maxFrames = 300;
    auto results = runner.Run({full, full, none}, TrialRunner::Clock::time_point::max());
    ASSERT_EQ(results.size(), 3u);

    for (int i : {0, 1}) {
        SCOPED_TRACE(i);
        const tools::TrialResult& r = results[static_cast<size_t>(i)];
        ASSERT_TRUE(r.ran);
        EXPECT_TRUE(r.completed);
        EXPECT_EQ(r.report.ToJson(), fresh.ToJson());
        ASSERT_FALSE(r.events.empty());
        EXPECT_EQ(r.events.back().kind, TrialEvent::Kind::Finish);
        int sticks = 0;
        for (const TrialEvent& e : r.events)
            if (e.kind == TrialEvent::Kind::Stick) {
                ++sticks;
                EXPECT_EQ(runner.layout().pieces.count(e.piece), 1u) << e.piece;
            }
        EXPECT_EQ(sticks, static_cast<int>(taps.size()));  // the first hold and one per hop but the last
    }
    EXPECT_EQ(results[0].frames, results[1].frames);
    ASSERT_TRUE(results[2].ran);
    EXPECT_FALSE(results[2].completed);
    ASSERT_EQ(results[2].events.size(), 1u);
    EXPECT_EQ(results[2].events[0].kind, TrialEvent::Kind::Stick);
}

TEST(TrialRunner, APassedDeadlineRunsNothing) {
    TrialRunner runner(0, 12345, 2);
    ASSERT_TRUE(runner.ready());
    auto results = runner.Run({Trial{}, Trial{}}, TrialRunner::Clock::now());
    ASSERT_EQ(results.size(), 2u);
    EXPECT_FALSE(results[0].ran);
    EXPECT_FALSE(results[1].ran);
}
