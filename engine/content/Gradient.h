// A colour gradient: colour keys at times 0..1, evaluated by linear blending between keys.
// In files: [{"time": 0, "color": [1, 0, 0, 1]}, {"time": 1, "color": "#0000ff"}].
#pragma once

#include <vector>

#include "content/Codec.h"
#include "core/Math.h"

namespace eng {

struct Gradient {
    struct Key {
        float time = 0.0f;
        Color color{1.0f};
        bool operator==(const Key&) const = default;
    };
    /// Sorted by time; no keys reads as white.
    std::vector<Key> keys;

    /// The colour at t (0..1, clamped): the nearest key outside the keyed range.
    Color Evaluate(float t) const;
    bool operator==(const Gradient&) const = default;
};

namespace content {
template <>
struct Codec<Gradient> {
    static void Read(const Json& j, Gradient& v, ReadContext& c);
    static Json Write(const Gradient& v, WriteContext& w);
    static bool Equal(const Gradient& a, const Gradient& b) { return a == b; }
    static void Remap(Gradient&, const RemapTable&) {}
};
}  // namespace content

}  // namespace eng
