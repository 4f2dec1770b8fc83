/*
 * Works out a level's coin reward in floating point and adds 32-bit amounts in 64 bits, both
 * capped before narrowing.
 */
#include "game/Reward.h"

#include <cmath>
#include <limits>

namespace game {

int32_t SaturatingAdd(int32_t a, int32_t b) {
    int64_t sum = static_cast<int64_t>(a) + b;
    if (sum > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
    if (sum < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(sum);
}

int32_t LevelReward(int32_t levelCounter, int32_t bonusIndex) {
    // m = shown level number + 1; the base grows as m^(1/log10 2.5), about m^2.51.
    float m = static_cast<float>(static_cast<int64_t>(levelCounter) + 1);
    // For counter 1, m is 2, x about 0.756 and p about 5.7; that truncates to 5, so the reward is
    // 15 without a bonus and 25 at bonus index 2.
    float x = static_cast<float>(std::log(static_cast<double>(m)) / std::log(2.5));
    float p = std::pow(10.0f, x);
    double base = std::trunc(static_cast<double>(p));
    double reward = base * (static_cast<double>(bonusIndex) + 1.0) + 10.0;
    constexpr double kMax = std::numeric_limits<int32_t>::max();
    // The negated test also catches NaN, which a plain >= would let through to the cast.
    if (!(reward < kMax)) return std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(reward);
}

}  // namespace game
