// Gradient noise: a pseudo-random slope at every integer, blended with a quintic fade so that
// the curve and its first two derivatives are continuous.
#include "vcam/Perlin.h"

#include <cmath>

namespace eng::vcam {
namespace {

uint32_t Hash(int32_t i, uint32_t seed) {
    uint32_t h = static_cast<uint32_t>(i) * 0x9E3779B1u ^ (seed * 0x85EBCA77u + 0x165667B1u);
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    h *= 0x297A2D39u;
    h ^= h >> 15;
    return h;
}

// Slope in [-1, 1] at lattice point i.
float Gradient(int32_t i, uint32_t seed) {
    return static_cast<float>(Hash(i, seed) & 0xFFFFu) / 32767.5f - 1.0f;
}

float Fade(float t) {
    return t * t * t * (t * (t * 6.0f - 15.0f) + 10.0f);
}

}  // namespace

float Perlin(float x, uint32_t seed) {
    float fl = std::floor(x);
    int32_t i = static_cast<int32_t>(fl);
    float t = x - fl;
    float a = Gradient(i, seed) * t;
    float b = Gradient(i + 1, seed) * (t - 1.0f);
    // Two slopes of at most 1 meeting half-way reach at most 0.5: scale to the unit range.
    return 2.0f * (a + (b - a) * Fade(t));
}

}  // namespace eng::vcam
