// What the engine's files share and nobody else needs. Private to engine/core; Engine.h is the
// contract.
#pragma once

#include <cstdint>

namespace eng::detail {

/// Game time this close to a deadline counts as reached (timed destroys, routine waits), so that
/// a sum of frame times meets the delay it was meant to.
inline constexpr double kTimeEpsilon = 1e-5;
/// Mixed into the seed of the effects' random stream so that it runs apart from the game's.
inline constexpr uint32_t kEffectsSeed = 0x9e3779b9u;

}  // namespace eng::detail
