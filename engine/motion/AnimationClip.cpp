// Curve sampling and the JSON parsers of clips and controllers.
#include "motion/AnimationClip.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>

namespace eng {
namespace {

using json = nlohmann::json;

// The path says where in the JSON the problem lies, as in "/curves/0/keys/2/time", with "/" for
// the document itself. Being noreturn lets callers use the checked value straight after the call
// and lets ParseValue end without a return.
[[noreturn]] void Fail(const std::string& path, const std::string& what) {
    throw AnimationFormatError(fmt::format("{}: {}", path.empty() ? "/" : path, what));
}

// Returns a reference into j, so j must outlive it. The object check also covers callers that read
// optional keys of the same value afterwards.
const json& Need(const json& j, const std::string& path, const char* key) {
    if (!j.is_object()) Fail(path, "expected an object");
    auto it = j.find(key);
    if (it == j.end()) Fail(path, fmt::format("missing \"{}\"", key));
    return *it;
}

std::string NeedString(const json& j, const std::string& path, const char* key) {
    const json& v = Need(j, path, key);
    if (!v.is_string()) Fail(path + "/" + key, "expected a string");
    return v.get<std::string>();
}

// Absence gives the default, but a key of the wrong type is an error, and that includes an
// explicit null. The other Opt helpers follow the same rule, so a mistyped value cannot silently
// turn into a default.
std::string OptString(const json& j, const std::string& path, const char* key, std::string def) {
    auto it = j.find(key);
    if (it == j.end()) return def;
    if (!it->is_string()) Fail(path + "/" + key, "expected a string");
    return it->get<std::string>();
}

/// A number that fits a float, checked before the conversion.
float FloatAt(const json& v, const std::string& path) {
    if (!v.is_number()) Fail(path, "expected a number");
    const double d = v.get<double>();
    // Written as a negated <= so that NaN, which fails every comparison, is rejected too. A value
    // such as 1e39 is an error here instead of being converted to a float that cannot hold it.
    if (!(std::fabs(d) <= std::numeric_limits<float>::max()))
        Fail(path, "number out of range for a float");
    return static_cast<float>(d);
}

float OptNumber(const json& j, const std::string& path, const char* key, float def) {
    auto it = j.find(key);
    if (it == j.end()) return def;
    return FloatAt(*it, path + "/" + key);
}

bool OptBool(const json& j, const std::string& path, const char* key, bool def) {
    auto it = j.find(key);
    if (it == j.end()) return def;
    if (!it->is_boolean()) Fail(path + "/" + key, "expected true or false");
    return it->get<bool>();
}

const json& OptArray(const json& j, const std::string& path, const char* key) {
    // Static because the function returns a reference, which must stay valid after the call;
    // callers can then loop over a missing array as over an empty one.
    static const json empty = json::array();
    auto it = j.find(key);
    if (it == j.end()) return empty;
    if (!it->is_array()) Fail(path + "/" + key, "expected an array");
    return *it;
}

/// A key value and the type it shows: number, bool, [x, y, z] or [r, g, b, a].
AnimValueType ParseValue(const json& v, const std::string& path, Vec4& out) {
    if (v.is_boolean()) {
        out = Vec4(v.get<bool>() ? 1.0f : 0.0f, 0, 0, 0);
        return AnimValueType::Bool;
    }
    if (v.is_number()) {
        out = Vec4(FloatAt(v, path), 0, 0, 0);
        return AnimValueType::Float;
    }
    // The length alone decides the type: [1, 2, 3] is a Vec3 stored as (1, 2, 3, 0), while four
    // numbers make a Color. Other lengths fall through to the error.
    if (v.is_array() && (v.size() == 3 || v.size() == 4)) {
        out = Vec4(0.0f);
        for (size_t i = 0; i < v.size(); ++i) {
            out[static_cast<int>(i)] = FloatAt(v[i], fmt::format("{}/{}", path, i));
        }
        return v.size() == 3 ? AnimValueType::Vec3 : AnimValueType::Color;
    }
    Fail(path, "expected a number, true/false, [x, y, z] or [r, g, b, a]");
}

}  // namespace

// Holds the first value before the first key and the last value after the last one, so a curve
// does not extrapolate. A curve without keys gives zero. Keys must be in time order, which
// ParseClipAt enforces, because the segment is found by binary search.
Vec4 AnimationCurve::Evaluate(float t) const {
    if (keys.empty()) return Vec4(0.0f);
    if (t <= keys.front().time) return keys.front().value;
    if (t >= keys.back().time) return keys.back().value;
    // Finds the first key later than t, so the one before it starts the segment. With keys at 0, 1
    // and 3 and t = 1.5, it points to index 2 and i is 1. The two early returns guarantee a key on
    // both sides.
    auto it = std::upper_bound(keys.begin(), keys.end(), t,
                               [](float v, const Keyframe& k) { return v < k.time; });
    size_t i = static_cast<size_t>(it - keys.begin()) - 1;
    const Keyframe& a = keys[i];
    const Keyframe& b = keys[i + 1];
    float span = b.time - a.time;
    // Bools hold the earlier key's value whatever the interpolation, since a blend between 0 and 1
    // has no meaning for them.
    if (type == AnimValueType::Bool || interpolation == CurveInterpolation::Constant ||
        span <= 0.0f)
        return a.value;
    float u = (t - a.time) / span;
    if (interpolation == CurveInterpolation::Linear) return a.value + (b.value - a.value) * u;
    // Cubic Hermite with Catmull-Rom slopes inside and flat slopes at the ends.
    auto slope = [&](size_t k) -> Vec4 {
        // Slopes are per second and measured across both neighbours, so uneven spacing is
        // accounted for. Keys at 0, 1 and 3 s with values 0, 2 and 6 give the middle key (6 - 0) /
        // 3 = 2. Two neighbours at the same time give a flat slope instead of a division by zero.
        if (k == 0 || k + 1 >= keys.size()) return Vec4(0.0f);
        float dt = keys[k + 1].time - keys[k - 1].time;
        return dt > 0.0f ? (keys[k + 1].value - keys[k - 1].value) / dt : Vec4(0.0f);
    };
    // The basis below works on u from 0 to 1, so slopes per second are scaled by the segment's
    // length. For the keys above at t = 0.5, ma is 0 and mb is 2, and the result is 2 * 0.5 - 2 *
    // 0.125 = 0.75, where linear would give 1.
    Vec4 ma = slope(i) * span, mb = slope(i + 1) * span;
    float u2 = u * u, u3 = u2 * u;
    return a.value * (2 * u3 - 3 * u2 + 1) + ma * (u3 - 2 * u2 + u) + b.value * (-2 * u3 + 3 * u2) +
           mb * (u3 - u2);
}

// Returns the index by which transitions and defaultState refer to a state, or -1. The parser
// calls it while states is still growing, which is how it detects duplicate names.
int AnimatorLayer::FindState(const std::string& n) const {
    for (size_t i = 0; i < states.size(); ++i)
        if (states[i].name == n) return static_cast<int>(i);
    return -1;
}

int AnimatorController::FindParameter(const std::string& n) const {
    for (size_t i = 0; i < parameters.size(); ++i)
        if (parameters[i].name == n) return static_cast<int>(i);
    return -1;
}

namespace {

// The path prefix makes errors in a clip embedded in a controller point into the whole document,
// for example "/layers/0/states/1/clip/curves/0". A clip of its own passes an empty prefix.
AnimationClip ParseClipAt(const json& j, const std::string& path) {
    if (!j.is_object()) Fail(path, "expected a clip object");
    AnimationClip clip;
    clip.name = OptString(j, path, "name", "");
    clip.loop = OptBool(j, path, "loop", false);
    const json& curves = OptArray(j, path, "curves");
    float lastKey = 0.0f;
    for (size_t c = 0; c < curves.size(); ++c) {
        std::string cp = fmt::format("{}/curves/{}", path, c);
        const json& cj = curves[c];
        if (!cj.is_object()) Fail(cp, "expected a curve object");
        AnimationCurve curve;
        curve.path = OptString(cj, cp, "path", "");
        curve.component = NeedString(cj, cp, "component");
        curve.property = NeedString(cj, cp, "property");
        std::string interp = OptString(cj, cp, "interpolation", "linear");
        if (interp == "linear")
            curve.interpolation = CurveInterpolation::Linear;
        else if (interp == "smooth")
            curve.interpolation = CurveInterpolation::Smooth;
        else if (interp == "constant")
            curve.interpolation = CurveInterpolation::Constant;
        else
            Fail(cp + "/interpolation", "expected \"linear\", \"smooth\" or \"constant\"");
        const json& keys = Need(cj, cp, "keys");
        if (!keys.is_array() || keys.empty()) Fail(cp + "/keys", "expected a non-empty array");
        for (size_t k = 0; k < keys.size(); ++k) {
            std::string kp = fmt::format("{}/keys/{}", cp, k);
            const json& kj = keys[k];
            if (!kj.is_object()) Fail(kp, "expected {\"time\": seconds, \"value\": ...}");
            Keyframe key;
            const json& t = Need(kj, kp, "time");
            key.time = FloatAt(t, kp + "/time");
            if (key.time < 0.0f) Fail(kp + "/time", "expected a time of 0 or more");
            AnimValueType type = ParseValue(Need(kj, kp, "value"), kp + "/value", key.value);
            // The first key fixes the curve's type, and the rest must match, because Evaluate
            // blends values without looking at their kind. A curve that starts with true cannot go
            // on with 1, although both are stored as 1.0.
            if (k == 0)
                curve.type = type;
            else if (type != curve.type)
                Fail(kp + "/value", "expected the same kind of value as the first key");
            // Equal times are allowed and make a jump: with values 0 and 5 both keyed at 1 s
            // between other keys, the curve heads for 0 and continues from 5.
            if (k > 0 && key.time < curve.keys.back().time)
                Fail(kp + "/time", "expected keys in time order");
            curve.keys.push_back(key);
        }
        // The keys are in order, so the last one is the curve's latest. lastKey gathers the end of
        // the curves and events as the fallback for the clip's length.
        lastKey = std::max(lastKey, curve.keys.back().time);
        clip.curves.push_back(std::move(curve));
    }
    const json& events = OptArray(j, path, "events");
    for (size_t e = 0; e < events.size(); ++e) {
        std::string ep = fmt::format("{}/events/{}", path, e);
        const json& ej = events[e];
        if (!ej.is_object()) Fail(ep, "expected an event object");
        AnimationEvent ev;
        ev.time = OptNumber(ej, ep, "time", 0.0f);
        ev.method = NeedString(ej, ep, "method");
        if (auto it = ej.find("arg"); it != ej.end()) {
            if (it->is_number_integer()) {
                // Unsigned and signed integers are compared in their own type, because a huge
                // unsigned value read as int64_t could wrap into range. 3000000000 is refused, and
                // -5 takes the signed branch.
                const bool fits = it->is_number_unsigned()
                                      ? it->get<uint64_t>() <= uint64_t(INT32_MAX)
                                      : it->get<int64_t>() >= INT32_MIN &&
                                            it->get<int64_t>() <= INT32_MAX;
                if (!fits) Fail(ep + "/arg", "integer out of range for a 32-bit argument");
                ev.arg.intValue = static_cast<int>(it->get<int64_t>());
                // An integer fills both fields, so 3 gives intValue 3 and floatValue 3.0. A number
                // with a fraction, such as 2.5, sets floatValue alone.
                ev.arg.floatValue = static_cast<float>(ev.arg.intValue);
            } else if (it->is_number()) {
                ev.arg.floatValue = FloatAt(*it, ep + "/arg");
            } else if (it->is_string()) {
                ev.arg.stringValue = it->get<std::string>();
            } else {
                Fail(ep + "/arg", "expected a number or a string");
            }
        }
        lastKey = std::max(lastKey, ev.time);
        clip.events.push_back(std::move(ev));
    }
    // Events may be listed in any order in the JSON. The stable sort keeps those with equal times
    // in their listed order.
    std::stable_sort(
        clip.events.begin(), clip.events.end(),
        [](const AnimationEvent& a, const AnimationEvent& b) { return a.time < b.time; });
    // Without an explicit length, the latest key or event decides: a last key at 1.5 s and an
    // event at 2 s give 2. An explicit length is taken as given, even if it is shorter than that.
    clip.length = OptNumber(j, path, "length", lastKey);
    if (clip.length < 0.0f) Fail(path + "/length", "expected a length of 0 or more");
    return clip;
}

}  // namespace

AnimationClip ParseAnimationClip(const json& j) {
    return ParseClipAt(j, "");
}

// Names become indices as it goes, so the order matters: parameters before layers, and a layer's
// states before its default state and transitions. The first problem throws, so the caller gets a
// complete controller or none.
AnimatorController ParseAnimatorController(const json& j, const ClipResolver& resolve) {
    if (!j.is_object()) Fail("", "expected a controller object");
    AnimatorController ctl;
    ctl.name = OptString(j, "", "name", "");
    const json& params = OptArray(j, "", "parameters");
    for (size_t p = 0; p < params.size(); ++p) {
        std::string pp = fmt::format("/parameters/{}", p);
        AnimatorParameter par;
        par.name = NeedString(params[p], pp, "name");
        std::string type = NeedString(params[p], pp, "type");
        if (type == "bool")
            par.type = AnimatorParameterType::Bool;
        else if (type == "trigger")
            par.type = AnimatorParameterType::Trigger;
        else
            Fail(pp + "/type", "expected \"bool\" or \"trigger\"");
        par.defaultValue = OptBool(params[p], pp, "default", false);
        // Conditions find parameters by name, and FindParameter returns the first match, so a
        // second one of the same name could not be reached.
        if (ctl.FindParameter(par.name) >= 0)
            Fail(pp + "/name", fmt::format("a second parameter named '{}'", par.name));
        ctl.parameters.push_back(std::move(par));
    }
    const json& layers = Need(j, "", "layers");
    if (!layers.is_array() || layers.empty()) Fail("/layers", "expected a non-empty array");
    for (size_t l = 0; l < layers.size(); ++l) {
        std::string lp = fmt::format("/layers/{}", l);
        const json& lj = layers[l];
        if (!lj.is_object()) Fail(lp, "expected a layer object");
        AnimatorLayer layer;
        layer.name = OptString(lj, lp, "name", fmt::format("Layer {}", l));
        const json& states = Need(lj, lp, "states");
        if (!states.is_array() || states.empty())
            Fail(lp + "/states", "expected a non-empty array");
        for (size_t s = 0; s < states.size(); ++s) {
            std::string sp = fmt::format("{}/states/{}", lp, s);
            AnimatorState st;
            st.name = NeedString(states[s], sp, "name");
            if (layer.FindState(st.name) >= 0)
                Fail(sp + "/name", fmt::format("a second state named '{}'", st.name));
            st.speed = OptNumber(states[s], sp, "speed", 1.0f);
            // The clip is optional, and a state without the key keeps st.clip unset. An object is
            // parsed in place, while a string is handed to the resolver.
            if (auto it = states[s].find("clip"); it != states[s].end()) {
                if (it->is_object()) {
                    st.clip = std::make_shared<AnimationClip>(ParseClipAt(*it, sp + "/clip"));
                } else if (it->is_string()) {
                    std::string ref = it->get<std::string>();
                    try {
                        // An empty resolver is treated like one that finds nothing, so a
                        // controller with string references fails with "no clip" instead of
                        // calling an empty function.
                        st.clip = resolve ? resolve(ref) : nullptr;
                    } catch (const std::exception& e) {
                        // Wraps the resolver's exception to add the place in the controller and
                        // the reference that led to it. The null check stays outside the try
                        // block, so its own error is not caught and wrapped again.
                        Fail(sp + "/clip",
                             fmt::format("clip '{}' failed to load: {}", ref, e.what()));
                    }
                    if (!st.clip) Fail(sp + "/clip", fmt::format("no clip '{}'", ref));
                } else {
                    Fail(sp + "/clip", "expected a clip object or a clip file reference");
                }
            }
            layer.states.push_back(std::move(st));
        }
        // The first state is the default when none is named; states was checked to be non-empty,
        // so front() is valid.
        std::string def = OptString(lj, lp, "defaultState", layer.states.front().name);
        layer.defaultState = layer.FindState(def);
        if (layer.defaultState < 0)
            Fail(lp + "/defaultState", fmt::format("no state named '{}'", def));
        const json& trans = OptArray(lj, lp, "transitions");
        // Transitions from any state are stored ahead of those from a given state, each group in
        // its listed order. Idle to Run, * to Die, Run to Idle becomes * to Die, Idle to Run, Run
        // to Idle.
        std::vector<AnimatorTransition> fromAny, fromState;
        for (size_t t = 0; t < trans.size(); ++t) {
            std::string tp = fmt::format("{}/transitions/{}", lp, t);
            const json& tj = trans[t];
            if (!tj.is_object()) Fail(tp, "expected a transition object");
            AnimatorTransition tr;
            // Leaving out "from" means the same as "*". tr.from then keeps its initial value, and
            // the split at the end of the loop takes a negative one as "any state". A state named
            // "*" therefore cannot be picked as a source.
            std::string from = OptString(tj, tp, "from", "*");
            if (from != "*") {
                tr.from = layer.FindState(from);
                if (tr.from < 0) Fail(tp + "/from", fmt::format("no state named '{}'", from));
            }
            std::string to = NeedString(tj, tp, "to");
            tr.to = layer.FindState(to);
            if (tr.to < 0) Fail(tp + "/to", fmt::format("no state named '{}'", to));
            tr.hasExitTime = OptBool(tj, tp, "hasExitTime", false);
            tr.exitTime = OptNumber(tj, tp, "exitTime", 1.0f);
            const json& conds = OptArray(tj, tp, "conditions");
            for (size_t c = 0; c < conds.size(); ++c) {
                std::string cp = fmt::format("{}/conditions/{}", tp, c);
                AnimatorCondition cond;
                std::string name = NeedString(conds[c], cp, "parameter");
                cond.parameter = ctl.FindParameter(name);
                if (cond.parameter < 0)
                    Fail(cp + "/parameter", fmt::format("no parameter named '{}'", name));
                cond.value = OptBool(conds[c], cp, "value", true);
                // The type lookup needs the parameter's index, which is known to be valid after
                // the check above. A condition's value defaults to true, so a trigger condition
                // can leave it out.
                if (ctl.parameters[static_cast<size_t>(cond.parameter)].type ==
                        AnimatorParameterType::Trigger &&
                    !cond.value)
                    Fail(cp + "/value", "a trigger condition can only wait for the trigger");
                tr.conditions.push_back(cond);
            }
            // With neither an exit time nor a condition, nothing would say when the transition may
            // be taken.
            if (!tr.hasExitTime && tr.conditions.empty())
                Fail(tp, "a transition without exit time needs a condition");
            (tr.from < 0 ? fromAny : fromState).push_back(std::move(tr));
        }
        layer.transitions = std::move(fromAny);
        for (auto& tr : fromState) layer.transitions.push_back(std::move(tr));
        ctl.layers.push_back(std::move(layer));
    }
    return ctl;
}

}  // namespace eng
