// Animator: plays the clips of an animator controller on its object and the objects below it.
// Each layer is in one state; transitions move between states on bool and trigger parameters
// (and optionally the state's exit time). Animators advance after the routines, before tweens.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/Component.h"
#include "core/Handle.h"
#include "motion/AnimationClip.h"

namespace eng {

struct AnimatableProperty;

/// Delivers an animation event: calls `method` on the object's components. Returns false when
/// no component has such a method. The content module installs one based on reflection.
using AnimationEventHook =
    std::function<bool(GameObject& object, const std::string& method, const EventArg& arg)>;

class Animator : public Component {
  public:
    Animator() = default;
    /// Copies the settings; the copy starts in the default states with default parameters.
    Animator(const Animator& other);
    ~Animator() override;

    // Settings.
    std::shared_ptr<const AnimatorController> controller;
    /// Curves on this object's own position and rotation move it by their change from frame to
    /// frame, from wherever it is, instead of setting absolute values.
    bool applyRootMotion = false;
    float speed = 1.0f;  ///< multiplies every state's speed
    /// False for motion that is only for the eye (a pennant's wave): while no frame is drawn
    /// (headless) the animator keeps its time, states and events but poses nothing.
    bool animateUnseen = true;

    /// Replaces the controller and starts over in the default states.
    void SetController(std::shared_ptr<const AnimatorController> c);

    /// Switches to `state` at once, `normalizedTime` (0..1 of the clip) into it. Layer -1 means
    /// the first layer that holds a state of that name. Logs a warning if there is none.
    void Play(const std::string& state, int layer = -1, float normalizedTime = 0.0f);
    void SetTrigger(const std::string& name);
    void ResetTrigger(const std::string& name);
    void SetBool(const std::string& name, bool value);
    bool GetBool(const std::string& name) const;
    /// The trigger is set and not yet used by a transition.
    bool IsTriggerSet(const std::string& name) const;

    /// Name of the current state of `layer` ("" without a controller).
    const std::string& CurrentStateName(int layer = 0) const;
    /// Time in the current state as a fraction of its clip (1 = one pass; grows on loops).
    float NormalizedTime(int layer = 0) const;
    bool HasState(const std::string& state, int layer = -1) const;

    /// Advances by dt seconds: time, events, transitions, then the sampled values.
    void Advance(float dt);

    /// The process-wide receiver of animation events.
    static void SetEventHook(AnimationEventHook hook);

    void OnPrepare() override;
    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;

  private:
    struct LayerState {
        int state = 0;
        double time = 0.0;       // seconds in the state
        double eventFrom = 0.0;  // events at or after this time fire on the next advance
        bool fresh = true;       // entered since the last advance (events at the start fire)
    };
    struct Binding {
        enum class Kind : uint8_t { None, LocalPosition, LocalEuler, LocalScale, Active, Property };
        Kind kind = Kind::None;
        bool root = false;  // on this object's own transform (root motion applies)
        Ref<Object> target;
        const AnimatableProperty* property = nullptr;
    };

    void Reset();
    void EnterState(LayerState& ls, int state, double time);
    bool TryTransitions(const AnimatorLayer& layer, LayerState& ls);
    const std::vector<Binding>& BindingsFor(const AnimationClip& clip);
    void FireEvents(const AnimationClip& clip, double from, double to, bool inclusiveFrom);
    void Sample(const AnimationClip& clip, double prevTime, double time, bool continuous);
    float ClipTime(const AnimationClip& clip, double t) const;

    std::vector<LayerState> layers_;
    std::vector<uint8_t> values_;  // per parameter: bool value or trigger set
    std::unordered_map<const AnimationClip*, std::vector<Binding>> bindings_;
    const AnimatorController* boundTo_ = nullptr;
    bool registered_ = false;
};

}  // namespace eng
