/*
 * Blends colors between keys placed on a 0 to 1 time line, and reads and writes those keys as
 * JSON. Evaluate relies on the time order that Read enforces.
 */
#include "content/Gradient.h"

namespace eng {

Color Gradient::Evaluate(float t) const {
    // front() and back() below need at least one key.
    if (keys.empty()) return Color(1.0f);
    t = math::Clamp01(t);
    if (t <= keys.front().time) return keys.front().color;
    for (size_t i = 1; i < keys.size(); ++i) {
        const Key& a = keys[i - 1];
        const Key& b = keys[i];
        // The first key at or after t ends the segment. With keys at 0, 0.5, 0.5 and 1, t = 0.5
        // gives the second key's color, while t = 0.6 blends from the third with u = 0.2, so equal
        // times make a hard step.
        if (t <= b.time) {
            float span = b.time - a.time;
            float u = span > 0.0f ? (t - a.time) / span : 1.0f;
            return a.color + (b.color - a.color) * u;
        }
    }
    return keys.back().color;
}

namespace content {

void Codec<Gradient>::Read(const Json& j, Gradient& v, ReadContext& c) {
    if (!j.is_array()) detail::Expected(c, "an array of gradient keys", j);
    v.keys.clear();
    // Below any valid time, so a first key at 0 passes the order test. Equal times pass too.
    float last = -1.0f;
    for (size_t i = 0; i < j.size(); ++i) {
        PathStep step(c, i);
        const Json& k = j[i];
        if (!k.is_object() || !k.contains("time") || !k.contains("color"))
            detail::Expected(c, "a key {\"time\": t, \"color\": c}", k);
        Gradient::Key key;
        {
            PathStep s(c, "time");
            key.time = detail::ReadFloat(k["time"], c);
            if (key.time < 0.0f || key.time > 1.0f) c.Fail("expected a time from 0 to 1");
            if (key.time < last) c.Fail("gradient keys must be in time order");
            last = key.time;
        }
        {
            PathStep s(c, "color");
            ColorCodec::Read(k["color"], key.color, c);
        }
        for (auto it = k.begin(); it != k.end(); ++it)
            if (it.key() != "time" && it.key() != "color")
                c.Fail("unknown key '" + it.key() + "' in a gradient key");
        v.keys.push_back(key);
    }
}

Json Codec<Gradient>::Write(const Gradient& v, WriteContext& w) {
    Json a = Json::array();
    // Keys go out in stored order, so keys that code has left unsorted would be refused by Read.
    for (const Gradient::Key& k : v.keys)
        a.push_back(
            Json{{"time", detail::FloatJson(k.time)}, {"color", ColorCodec::Write(k.color, w)}});
    return a;
}

}  // namespace content
}  // namespace eng
