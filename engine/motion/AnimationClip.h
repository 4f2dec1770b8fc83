// Animation assets in memory: clips (keyed property curves and events) and animator
// controllers (layers of states, parameters, transitions), with parsers from JSON. The content
// module finds and reads the files (assets/animations/*.json) and calls the parsers.
#pragma once

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "core/Math.h"

namespace eng {

/// Thrown by the parsers; what() starts with the JSON path of the fault ("/curves/2/keys: ...").
class AnimationFormatError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

enum class AnimValueType : uint8_t { Float, Vec3, Color, Bool };
enum class CurveInterpolation : uint8_t {
    Linear,    ///< straight lines between keys
    Smooth,    ///< cubic through the keys (Catmull-Rom inside, flat at the ends)
    Constant,  ///< holds each key until the next (bool curves always)
};

struct Keyframe {
    float time = 0.0f;  ///< seconds from the clip start
    Vec4 value{0.0f};   ///< x for floats and bools (0 or 1), xyz for Vec3, rgba for colours
};

/// One keyed property, addressed as (object path below the animator, component type, property).
struct AnimationCurve {
    std::string path;       ///< "" for the animator's own object, "Child/Grandchild" below it
    std::string component;  ///< "Transform", "GameObject" or a registered component type
    std::string property;   ///< e.g. "localPosition", "active", "alpha", "material._Color"
    AnimValueType type = AnimValueType::Float;
    CurveInterpolation interpolation = CurveInterpolation::Linear;
    std::vector<Keyframe> keys;  ///< sorted by time, at least one

    Vec4 Evaluate(float time) const;
};

/// The argument an event passes to its method (unused parts stay at their defaults).
struct EventArg {
    float floatValue = 0.0f;
    int intValue = 0;
    std::string stringValue;
};

struct AnimationEvent {
    float time = 0.0f;  ///< seconds from the clip start
    std::string method;
    EventArg arg;
};

struct AnimationClip {
    std::string name;
    float length = 0.0f;  ///< seconds; the last key's time unless the file gives it
    bool loop = false;
    std::vector<AnimationCurve> curves;
    std::vector<AnimationEvent> events;  ///< sorted by time
};

enum class AnimatorParameterType : uint8_t { Bool, Trigger };

struct AnimatorParameter {
    std::string name;
    AnimatorParameterType type = AnimatorParameterType::Bool;
    bool defaultValue = false;  ///< bools only
};

struct AnimatorCondition {
    int parameter = 0;  ///< index into the controller's parameters
    bool value = true;  ///< the bool must equal this; triggers must be set
};

struct AnimatorTransition {
    int from = -1;  ///< state index in the layer; -1: from any state
    int to = 0;
    /// Waits until the state's normalized time reaches exitTime (1 = the end of one pass).
    bool hasExitTime = false;
    float exitTime = 1.0f;
    std::vector<AnimatorCondition> conditions;  ///< all must hold
};

struct AnimatorState {
    std::string name;
    std::shared_ptr<const AnimationClip> clip;  ///< may be null: the state animates nothing
    float speed = 1.0f;
};

struct AnimatorLayer {
    std::string name;
    int defaultState = 0;
    std::vector<AnimatorState> states;
    std::vector<AnimatorTransition> transitions;  ///< tried in order; any-state ones first

    int FindState(const std::string& name) const;
};

struct AnimatorController {
    std::string name;
    std::vector<AnimatorParameter> parameters;
    std::vector<AnimatorLayer> layers;

    int FindParameter(const std::string& name) const;
};

/// Turns a clip reference ("animations/pulse.clip.json") into a loaded clip; throws or returns
/// null when there is none.
using ClipResolver = std::function<std::shared_ptr<const AnimationClip>(const std::string& ref)>;

/// Parses a clip. Format (see docs/motion.md):
///   {"name", "length"?, "loop"?, "curves": [{"path"?, "component", "property",
///    "interpolation"?, "keys": [{"time", "value"}]}], "events"?: [{"time", "method", "arg"?}]}
AnimationClip ParseAnimationClip(const nlohmann::json& j);
/// Parses a controller; a state's "clip" is an inline clip object or a reference for `resolve`.
AnimatorController ParseAnimatorController(const nlohmann::json& j, const ClipResolver& resolve);

}  // namespace eng
