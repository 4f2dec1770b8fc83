// The tap patterns of the difficulty sweep: the same for a seed, the replay's waits changed a
// little, random rhythms within their bounds.
#include <gtest/gtest.h>

#include "tools/Difficulty.h"

using tools::DifficultyPattern;

// Six trials cover both the even and the odd kind. Changing only the first or only the second
// argument has to change the pattern.
TEST(DifficultyPattern, TheSameSeedDrawsTheSamePatternsAndAnotherSeedOthers) {
    const std::vector<double> replay{0.9, 1.6, 2.4};
    for (int trial = 0; trial < 6; ++trial) {
        EXPECT_EQ(DifficultyPattern(7, 3, trial, replay), DifficultyPattern(7, 3, trial, replay));
        EXPECT_NE(DifficultyPattern(7, 3, trial, replay), DifficultyPattern(8, 3, trial, replay));
        EXPECT_NE(DifficultyPattern(7, 3, trial, replay), DifficultyPattern(7, 4, trial, replay));
    }
}

TEST(DifficultyPattern, EvenTrialsChangeEachWaitOfTheReplayByAQuarterSecondAtMost) {
    const std::vector<double> replay{0.9, 1.6, 2.4, 5.0};
    for (int trial = 0; trial < 40; trial += 2) {
        std::vector<double> taps = DifficultyPattern(1, 0, trial, replay);
        ASSERT_EQ(taps.size(), replay.size());
        // Waits are compared, not times, because the changes add up: the first tap may fall from
        // 0.65 to 1.15, while the fourth may be a whole second off.
        double prevTap = 0.0, prevReplay = 0.0;
        for (size_t i = 0; i < taps.size(); ++i) {
            EXPECT_NEAR(taps[i] - prevTap, replay[i] - prevReplay, 0.25 + 1e-9) << trial << " " << i;
            EXPECT_GT(taps[i], prevTap);
            prevTap = taps[i];
            prevReplay = replay[i];
        }
    }
}

TEST(DifficultyPattern, OddTrialsAndLevelsWithoutAReplayTapASteadyBeat) {
    for (int trial = 0; trial < 20; ++trial) {
        // Odd trials get a replay of one tap and still have to return at least 20, so they cannot
        // be following it.
        std::vector<double> taps = DifficultyPattern(5, 2, trial, trial % 2 ? std::vector<double>{1.0} : std::vector<double>{});
        ASSERT_GE(taps.size(), 20u);
        EXPECT_GE(taps.front(), 0.3);
        EXPECT_LT(taps.front(), 1.2);
        EXPECT_LT(taps.back(), 60.0);
        for (size_t i = 1; i < taps.size(); ++i) {
            const double gap = taps[i] - taps[i - 1];
            // The bounds are a beat of 0.5 to 3.0 seconds, varied by a fifth: 0.4 to 3.6.
            EXPECT_GE(gap, 0.5 * 0.8 - 1e-9);
            EXPECT_LT(gap, 3.0 * 1.2);
        }
    }
}
