// AdaptiveQuality: frame times in, a step on the quality ladder out. Frames are fed in runs of
// one duration against a 60 fps budget.
#include <gtest/gtest.h>

#include <vector>

#include "render/AdaptiveQuality.h"

namespace eng::render {
namespace {

constexpr double kBudget = 1000.0 / 60.0;

struct Run {
    int frames;
    double ms;
};

/// Feeds the runs in order; returns the level after each run.
std::vector<int> Levels(AdaptiveQuality& q, const std::vector<Run>& runs) {
    std::vector<int> levels;
    for (const Run& r : runs) {
        for (int i = 0; i < r.frames; ++i) q.Feed(r.ms, kBudget);
        levels.push_back(q.level());
    }
    return levels;
}

struct Case {
    const char* name;
    int start;
    std::vector<Run> runs;
    std::vector<int> levels;  ///< after each run
};

class Ladder : public ::testing::TestWithParam<Case> {};

TEST_P(Ladder, StepsFollowTheFrameTime) {
    const Case& c = GetParam();
    AdaptiveQuality q;
    q.SetLevel(c.start);
    EXPECT_EQ(Levels(q, c.runs), c.levels);
}

const int kLightest = static_cast<int>(AdaptiveQuality::Ladder().size()) - 1;

INSTANTIATE_TEST_SUITE_P(
    Cases, Ladder,
    ::testing::Values(
        // Ten seconds on time at the best quality: nothing to change.
        Case{"OnTimeStaysAtTheBest", 0, {{600, kBudget}}, {0}},
        // 25 ms frames (1.5 times the budget): one step per decision (every 16 frames, 400 ms).
        Case{"LateFramesStepDownOneAtATime", 0, {{16, 25.0}, {16, 25.0}}, {1, 2}},
        // 50 ms frames (three times): two steps per decision, and the lightest is the floor.
        Case{"VeryLateFramesStepDownTwo", 0, {{8, 50.0}, {8, 50.0}, {40, 50.0}}, {2, 4, kLightest}},
        // After a step down, three seconds on time try one step up.
        Case{"OnTimeForAWhileStepsBackUp", 3, {{179, kBudget}, {30, kBudget}}, {3, 2}},
        // A level loading or a hidden tab: a long frame or two is a stall, not slow drawing.
        Case{"StallsDecideNothing", 0, {{2, 2000.0}, {30, kBudget}, {1, 450.0}, {30, kBudget}}, {0, 0, 0, 0}},
        // A device that never draws faster than 2 frames a second: that is no stall.
        Case{"ConstantlySlowFramesAreNotStalls", 0, {{8, 500.0}}, {4}},
        // One late frame among on-time ones: the median keeps it from deciding.
        Case{"ALoneLongFrameIsIgnored", 0, {{30, kBudget}, {1, 120.0}, {30, kBudget}}, {0, 0, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

/// Feeds frames of `ms` until the level changes; returns how many it took (-1: not in `limit`).
int FramesUntilChange(AdaptiveQuality& q, double ms, int limit = 10000) {
    const int from = q.level();
    for (int i = 1; i <= limit; ++i) {
        q.Feed(ms, kBudget);
        if (q.level() != from) return i;
    }
    return -1;
}

TEST(AdaptiveQuality, AStepUpThatMakesFramesLateIsTakenBackAndTheNextTryWaitsLonger) {
    AdaptiveQuality q;
    q.SetLevel(3);
    const int64_t firstWait = q.upAfterFrames();
    const int up = FramesUntilChange(q, kBudget);
    EXPECT_GE(up, firstWait);
    ASSERT_EQ(q.level(), 2);
    // The better quality is too much for this device: taken back at the next decision.
    EXPECT_LE(FramesUntilChange(q, 25.0), 30);
    EXPECT_EQ(q.level(), 3);
    EXPECT_EQ(q.upAfterFrames(), 2 * firstWait);
    // On time again: the next try comes only after the longer wait.
    const int again = FramesUntilChange(q, kBudget);
    EXPECT_GE(again, 2 * firstWait);
    EXPECT_LT(again, 2 * firstWait + 30);
    EXPECT_EQ(q.level(), 2);
}

TEST(AdaptiveQuality, TheLadderGoesFromFullDetailToHalfSizeWithoutMultisamplingOrShadows) {
    const auto& ladder = AdaptiveQuality::Ladder();
    ASSERT_GE(ladder.size(), 3u);
    EXPECT_EQ(ladder.front().sceneScale, 1.0f);
    EXPECT_EQ(ladder.front().samples, 4);
    EXPECT_EQ(ladder.front().maxShadowResolution, 2048);
    EXPECT_EQ(ladder.back().sceneScale, 0.5f);
    EXPECT_EQ(ladder.back().samples, 1);
    EXPECT_EQ(ladder.back().maxShadowResolution, 0);
    for (size_t i = 1; i < ladder.size(); ++i) {
        // Each step is lighter than the one before in at least one way, heavier in none.
        const RenderQuality& a = ladder[i - 1];
        const RenderQuality& b = ladder[i];
        EXPECT_LE(b.sceneScale, a.sceneScale);
        EXPECT_LE(b.samples, a.samples);
        EXPECT_LE(b.maxShadowResolution, a.maxShadowResolution);
        EXPECT_FALSE(a == b);
    }
}

}  // namespace
}  // namespace eng::render
