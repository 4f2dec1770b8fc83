// The coin reward of a cleared level.
#pragma once

#include <cstdint>

namespace game {

/// The reward for a cleared level: levelCounter is the raised counter (levels completed,
/// this one included), bonusIndex the bonus step reached (0 without one). Saturates at the
/// largest 32-bit integer rather than wrapping.
int32_t LevelReward(int32_t levelCounter, int32_t bonusIndex);

/// a + b, held at the 32-bit limits instead of wrapping.
int32_t SaturatingAdd(int32_t a, int32_t b);

}  // namespace game
