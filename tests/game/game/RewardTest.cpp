// The level reward table and its saturation.
#include <gtest/gtest.h>

#include <limits>

#include "game/Reward.h"

TEST(Reward, TableByShownLevelNumber) {
    // The counter passed is the raised one: shown level n clears with counter n.
    int expected[] = {15, 25, 42, 67, 100, 142, 195, 260, 335, 423};
    for (int shown = 1; shown <= 10; ++shown) {
        SCOPED_TRACE(shown);
        EXPECT_EQ(game::LevelReward(shown, 0), expected[shown - 1]);
    }
}

TEST(Reward, BonusIndexMultipliesTheBase) {
    EXPECT_EQ(game::LevelReward(1, 1), 20);
    EXPECT_EQ(game::LevelReward(2, 1), 40);
    EXPECT_EQ(game::LevelReward(1, 3), 5 * 4 + 10);
}

TEST(Reward, SaturatesInsteadOfWrapping) {
    constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
    // Around level 400 the base times a large bonus overflows 32 bits.
    EXPECT_EQ(game::LevelReward(5000, 1000), kMax);
    EXPECT_GT(game::LevelReward(400, 0), 0);
    EXPECT_EQ(game::SaturatingAdd(kMax - 5, 15), kMax);
    EXPECT_EQ(game::SaturatingAdd(100, 15), 115);
}
