// Gradient (Perlin) noise in one dimension: smooth, deterministic, zero at whole numbers.
#pragma once

#include <cstdint>

namespace eng::vcam {

/// Gradient noise at x for the lattice picked by seed; in [-1, 1], exactly 0 at integer x.
float Perlin(float x, uint32_t seed = 0);

}  // namespace eng::vcam
