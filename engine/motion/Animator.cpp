// Animator: state machine, event dispatch and curve sampling.
#include "motion/Animator.h"

#include "core/Engine.h"

#include <cmath>

#include "core/GameObject.h"
#include "core/Guard.h"
#include "core/Log.h"
#include "core/Transform.h"
#include "motion/AnimatableProperty.h"
#include "motion/MotionSystem.h"

namespace eng {
namespace {

// One hook shared by all animators, built on first use.
AnimationEventHook& EventHook() {
    static AnimationEventHook hook;
    return hook;
}

// CurrentStateName returns a reference, so its fallback must outlive the call.
const std::string kEmpty;

}  // namespace

// Replaces the hook for every animator. With an empty hook, each event that fires ends in the
// "found no method" warning.
void Animator::SetEventHook(AnimationEventHook hook) {
    EventHook() = std::move(hook);
}

// Copies settings, not playback: the bindings refer to objects under the original, so the copy has
// to make its own in Reset.
Animator::Animator(const Animator& other)
    : Component(other),
      controller(other.controller),
      applyRootMotion(other.applyRootMotion),
      speed(other.speed),
      animateUnseen(other.animateUnseen) {}

Animator::~Animator() {
    if (!registered_) return;
    // The engine or its motion system may already be gone at this point, so both are looked up in
    // a way that can yield null.
    if (Engine* e = Engine::TryCurrent())
        if (auto* m = e->Get<MotionSystem>()) m->RemoveAnimator(*this);
}

void Animator::OnPrepare() {
    // Bound at load, also on objects switched on later in play: enabling allocates nothing.
    Reset();
}

void Animator::OnCreate() {}

// Enabling starts the state machine over: layers return to their default states and parameters to
// their defaults. This happens before registration, so the system gets an animator that is ready
// to advance.
void Animator::OnEnable() {
    Reset();
    MotionSystem::Get().AddAnimator(*this);
    registered_ = true;
}

// registered_ doubles as the sign that playback may go on: Sample, FireEvents and Advance test it
// after running callbacks and stop once it is false.
void Animator::OnDisable() {
    if (!registered_) return;
    MotionSystem::Get().RemoveAnimator(*this);
    registered_ = false;
}

void Animator::SetController(std::shared_ptr<const AnimatorController> c) {
    controller = std::move(c);
    Reset();
}

// Rebuilds the playback state from the controller: one LayerState per layer and one value per
// parameter, in the controller's order, so that its indices work for both. The controller field
// can also be assigned directly, which is why the entry points compare it with boundTo_ and come
// here when they differ.
void Animator::Reset() {
    // Bindings stay while the controller does (a pooled object enabled again plays at once);
    // every clip is bound now, so that playing a state later finds its bindings made.
    if (boundTo_ != controller.get()) bindings_.clear();
    boundTo_ = controller.get();
    layers_.clear();
    values_.clear();
    if (!controller) return;
    for (const AnimatorLayer& layer : controller->layers) {
        LayerState ls;
        ls.state = layer.defaultState;
        layers_.push_back(ls);
        for (const AnimatorState& state : layer.states)
            if (state.clip) BindingsFor(*state.clip);
    }
    for (const AnimatorParameter& p : controller->parameters)
        values_.push_back(p.type == AnimatorParameterType::Bool && p.defaultValue ? 1 : 0);
}

// fresh makes the next event window include its start, so an event at exactly the entry time
// fires. Without it, an event at time 0 would be missed.
void Animator::EnterState(LayerState& ls, int state, double time) {
    ls.state = state;
    ls.time = time;
    ls.eventFrom = time;
    ls.fresh = true;
}

// A negative layer means the first layer that has the state. Only the playback position is set
// here; events and curves follow in the next Advance. Playing the current state again restarts it.
void Animator::Play(const std::string& state, int layer, float normalizedTime) {
    if (boundTo_ != controller.get()) Reset();
    if (controller) {
        const auto& layers = controller->layers;
        for (size_t l = 0; l < layers.size(); ++l) {
            if (layer >= 0 && static_cast<size_t>(layer) != l) continue;
            int s = layers[l].FindState(state);
            if (s < 0) continue;
            const auto& clip = layers[l].states[static_cast<size_t>(s)].clip;
            double len = clip ? clip->length : 0.0;
            // Normalized time is a fraction of the clip: 0.5 of a 2 second clip enters at 1
            // second. A state without a clip enters at 0.
            EnterState(layers_[l], s, static_cast<double>(normalizedTime) * len);
            return;
        }
    }
    log::Warning(fmt::format("Animator on '{}' has no state '{}' (layer {})", gameObject().Path(),
                             state, layer));
}

namespace {
// The index serves both the controller's parameters and values_. A name of the wrong type counts
// as absent, so a bool can't be set as a trigger.
int ParamIndex(const std::shared_ptr<const AnimatorController>& c, const std::string& name,
               AnimatorParameterType type, const GameObject& go) {
    int i = c ? c->FindParameter(name) : -1;
    // A null controller gives -1 above, so the first test keeps it from being dereferenced.
    if (i < 0 || c->parameters[static_cast<size_t>(i)].type != type) {
        log::Warning(fmt::format("Animator on '{}' has no {} parameter '{}'", go.Path(),
                                 type == AnimatorParameterType::Bool ? "bool" : "trigger", name));
        return -1;
    }
    return i;
}
}  // namespace

void Animator::SetTrigger(const std::string& name) {
    if (boundTo_ != controller.get()) Reset();
    int i = ParamIndex(controller, name, AnimatorParameterType::Trigger, gameObject());
    // Stays set until a transition uses it or ResetTrigger clears it, so a trigger set early can
    // wait for an exit time.
    if (i >= 0) values_[static_cast<size_t>(i)] = 1;
}

void Animator::ResetTrigger(const std::string& name) {
    if (boundTo_ != controller.get()) Reset();
    int i = ParamIndex(controller, name, AnimatorParameterType::Trigger, gameObject());
    if (i >= 0) values_[static_cast<size_t>(i)] = 0;
}

void Animator::SetBool(const std::string& name, bool value) {
    if (boundTo_ != controller.get()) Reset();
    int i = ParamIndex(controller, name, AnimatorParameterType::Bool, gameObject());
    if (i >= 0) values_[static_cast<size_t>(i)] = value ? 1 : 0;
}

// Being const, it can't rebind: after the controller field is swapped it returns false, without a
// warning, until something calls Reset. The type isn't checked, which lets IsTriggerSet share it.
bool Animator::GetBool(const std::string& name) const {
    int i = controller && boundTo_ == controller.get() ? controller->FindParameter(name) : -1;
    return i >= 0 && values_[static_cast<size_t>(i)] != 0;
}

bool Animator::IsTriggerSet(const std::string& name) const {
    return GetBool(name);
}

const std::string& Animator::CurrentStateName(int layer) const {
    if (!controller || boundTo_ != controller.get() || layer < 0 ||
        static_cast<size_t>(layer) >= layers_.size())
        return kEmpty;
    return controller->layers[static_cast<size_t>(layer)]
        .states[static_cast<size_t>(layers_[static_cast<size_t>(layer)].state)]
        .name;
}

// Counts passes of a looping clip rather than wrapping: 5 seconds into a 2 second clip gives 2.5.
// With no clip or no length it is the plain time in seconds.
float Animator::NormalizedTime(int layer) const {
    if (!controller || boundTo_ != controller.get() || layer < 0 ||
        static_cast<size_t>(layer) >= layers_.size())
        return 0.0f;
    const LayerState& ls = layers_[static_cast<size_t>(layer)];
    const auto& clip =
        controller->layers[static_cast<size_t>(layer)].states[static_cast<size_t>(ls.state)].clip;
    double len = clip && clip->length > 0.0f ? clip->length : 1.0;
    return static_cast<float>(ls.time / len);
}

// Reads the controller alone, so it also answers before anything is bound.
bool Animator::HasState(const std::string& state, int layer) const {
    if (!controller) return false;
    for (size_t l = 0; l < controller->layers.size(); ++l)
        if ((layer < 0 || static_cast<size_t>(layer) == l) &&
            controller->layers[l].FindState(state) >= 0)
            return true;
    return false;
}

// Takes at most one transition, the first in list order that passes, so order is priority. The
// caller then samples the start of the new state.
bool Animator::TryTransitions(const AnimatorLayer& layer, LayerState& ls) {
    for (const AnimatorTransition& tr : layer.transitions) {
        if (tr.from >= 0 && tr.from != ls.state) continue;
        bool usesTrigger = false;
        bool ok = true;
        for (const AnimatorCondition& c : tr.conditions) {
            auto p = static_cast<size_t>(c.parameter);
            if (controller->parameters[p].type == AnimatorParameterType::Trigger) {
                usesTrigger = true;
                // A trigger condition tests only whether it is set; the condition's value field is
                // not used.
                ok = ok && values_[p] != 0;
            } else {
                ok = ok && (values_[p] != 0) == c.value;
            }
        }
        if (!ok) continue;
        // From any state onto itself only when a trigger asks, or it would restart every frame.
        if (tr.from < 0 && tr.to == ls.state && !usesTrigger) continue;
        if (tr.hasExitTime) {
            const auto& clip = layer.states[static_cast<size_t>(ls.state)].clip;
            double len = clip && clip->length > 0.0f ? clip->length : 0.0;
            // A state with nothing to play counts as finished, so an exit time of 1 passes at
            // once. Otherwise, with a 2 second clip, an exit time of 0.75 passes from 1.5 seconds
            // on, and still passes in later loops because the time isn't wrapped.
            double nt = len > 0.0 ? ls.time / len : 1.0;
            if (nt < tr.exitTime) continue;
        }
        // Triggers are cleared only now that the transition is certain; one that failed another
        // condition or its exit time leaves them set for later.
        for (const AnimatorCondition& c : tr.conditions) {
            auto p = static_cast<size_t>(c.parameter);
            if (controller->parameters[p].type == AnimatorParameterType::Trigger) values_[p] = 0;
        }
        // The new state starts at 0; time by which the old one overshot is not carried over.
        EnterState(ls, tr.to, 0.0);
        return true;
    }
    return false;
}

// Maps the ever-growing state time into the clip: at 2.5 seconds a 2 second clip samples 0.5 when
// looping and holds its end at 2 otherwise. A loop at exactly its length is back at 0.
float Animator::ClipTime(const AnimationClip& clip, double t) const {
    if (clip.length <= 0.0f) return 0.0f;
    if (clip.loop) return static_cast<float>(std::fmod(t, static_cast<double>(clip.length)));
    return static_cast<float>(t < clip.length ? t : clip.length);
}

// Resolves each curve's path and property once per clip and caches the result by the clip's
// address. Problems are logged on that first pass only. Objects added or renamed later aren't
// picked up until the bindings are cleared by a change of controller.
const std::vector<Animator::Binding>& Animator::BindingsFor(const AnimationClip& clip) {
    auto it = bindings_.find(&clip);
    if (it != bindings_.end()) return it->second;
    std::vector<Binding> out;
    out.reserve(clip.curves.size());
    for (const AnimationCurve& c : clip.curves) {
        Binding b;
        Transform* t = c.path.empty() ? &transform() : transform().Find(c.path);
        auto warn = [&](const std::string& why) {
            log::Warning(fmt::format("Animator on '{}', clip '{}': {}.{} of '{}' {}",
                                     gameObject().Path(), clip.name, c.component, c.property,
                                     c.path, why));
        };
        if (!t) {
            warn("has no object at that path");
            // A failed curve still gets an entry, of kind None, because Sample pairs bindings with
            // curves by index.
            out.push_back(b);
            continue;
        }
        // Marks curves on the animator's own object, the ones root motion can divert.
        b.root = c.path.empty();
        if (c.component == "Transform" || c.component == "RectTransform") {
            using K = Binding::Kind;
            b.kind = c.property == "localPosition"      ? K::LocalPosition
                     : c.property == "localEulerAngles" ? K::LocalEuler
                     : c.property == "localScale"       ? K::LocalScale
                                                        : K::None;
            b.target = Ref<Object>(t);
            if (b.kind == K::None)
                warn("is not a keyable transform property");
            else if (c.type != AnimValueType::Vec3) {
                warn("needs [x, y, z] keys");
                b.kind = K::None;
            }
        } else if (c.component == "GameObject") {
            if (c.property == "active" && c.type == AnimValueType::Bool) {
                b.kind = Binding::Kind::Active;
                b.target = Ref<Object>(&t->gameObject());
            } else {
                warn("is not keyable (GameObject.active takes true/false keys)");
            }
        } else {
            const AnimatableProperty* prop = FindAnimatableProperty(c.component, c.property);
            Component* comp = nullptr;
            // With several components of the same type, the first one is bound.
            for (const auto& x : t->gameObject().components())
                if (x->TypeName() == c.component) {
                    comp = x.get();
                    break;
                }
            if (!prop)
                warn("is not a registered animatable property");
            else if (prop->type != c.type)
                warn("has keys of another kind than the property");
            else if (!comp)
                warn("has no such component");
            else {
                b.kind = Binding::Kind::Property;
                b.property = prop;
                b.target = Ref<Object>(comp);
            }
        }
        out.push_back(b);
    }
    return bindings_.emplace(&clip, std::move(out)).first->second;
}

// Fires the events between two state times. The window leaves out its start unless the state was
// just entered, so consecutive frames share a boundary without firing an event there twice.
void Animator::FireEvents(const AnimationClip& clip, double from, double to, bool inclusiveFrom) {
    if (clip.events.empty() || to < from) return;
    double len = clip.length;
    auto fire = [&](const AnimationEvent& ev) {
        bool handled = false;
        Guarded(this, "AnimationEvent", [&] {
            auto& hook = EventHook();
            handled = hook && hook(gameObject(), ev.method, ev.arg);
        });
        if (!handled)
            log::Warning(fmt::format("Animation event '{}' on '{}' found no method of that name",
                                     ev.method, gameObject().Path()));
    };
    auto inWindow = [&](double t) { return (inclusiveFrom ? t >= from : t > from) && t <= to; };
    // State time runs on past the end of a clip that doesn't loop, but its events lie at fixed
    // times, so each is passed once.
    if (!clip.loop || len <= 0.0) {
        for (const AnimationEvent& ev : clip.events) {
            if (!inWindow(ev.time)) continue;
            fire(ev);
            // The hook can run game code that disables or destroys this animator; the remaining
            // events are then dropped.
            if (!registered_ || isDestroyed()) return;
        }
        return;
    }
    // Visits each pass the window touches. For a 2 second loop and a window from 1.9 to 2.1, pass
    // 0 puts an event at time 0 at 0, outside, and pass 1 puts it at 2, inside. A long frame fires
    // an event once for each pass it covers.
    for (double pass = std::floor(from / len); pass * len <= to; pass += 1.0)
        for (const AnimationEvent& ev : clip.events) {
            if (!inWindow(pass * len + ev.time)) continue;
            fire(ev);
            if (!registered_ || isDestroyed()) return;
        }
}

// Writes the clip's values at the given time to the bound targets. With applyRootMotion, position
// and rotation curves of the own object are set aside and applied at the end as a change; its
// scale is still written directly.
void Animator::Sample(const AnimationClip& clip, double prevTime, double time, bool continuous) {
    const std::vector<Binding>& binds = BindingsFor(clip);
    float tc = ClipTime(clip, time);
    const AnimationCurve* rootPos = nullptr;
    const AnimationCurve* rootRot = nullptr;
    for (size_t i = 0; i < binds.size(); ++i) {
        const Binding& b = binds[i];
        if (b.kind == Binding::Kind::None) continue;
        Object* o = b.target.get();
        // The target may have been destroyed since it was bound; its curve is skipped.
        if (!o) continue;
        const AnimationCurve& c = clip.curves[i];
        if (applyRootMotion && b.root) {
            if (b.kind == Binding::Kind::LocalPosition) {
                rootPos = &c;
                continue;
            }
            if (b.kind == Binding::Kind::LocalEuler) {
                rootRot = &c;
                continue;
            }
        }
        Vec4 v = c.Evaluate(tc);
        switch (b.kind) {
            case Binding::Kind::LocalPosition:
                static_cast<Transform*>(o)->SetLocalPosition(Vec3(v));
                break;
            case Binding::Kind::LocalEuler:
                static_cast<Transform*>(o)->SetLocalEulerAngles(Vec3(v));
                break;
            case Binding::Kind::LocalScale:
                static_cast<Transform*>(o)->SetLocalScale(Vec3(v));
                break;
            case Binding::Kind::Active: {
                auto* go = static_cast<GameObject*>(o);
                bool on = v.x > 0.5f;
                // Switched only on a real change, so a held key doesn't call SetActive every
                // frame.
                if (go->activeSelf() != on) go->SetActive(on);
                break;
            }
            case Binding::Kind::Property:
                Guarded(this, "AnimationProperty",
                        [&] { b.property->set(*static_cast<Component*>(o), v); });
                break;
            case Binding::Kind::None:
                break;
        }
        if (!registered_) return;  // the clip switched this animator off
    }
    // A state entered by a transition has no previous frame to measure from, so it moves nothing
    // yet.
    if (!continuous || (!rootPos && !rootRot)) return;
    // Root motion: the clip's change since the last frame, carried into the object's own frame.
    double len = clip.length;
    float tp = ClipTime(clip, prevTime);
    bool wrapped = clip.loop && len > 0.0 && std::floor(time / len) > std::floor(prevTime / len);
    auto change = [&](const AnimationCurve& c) {
        if (!wrapped) return c.Evaluate(tc) - c.Evaluate(tp);
        // Across the loop point the change is the rest of the old pass plus the start of the new
        // one. If x runs evenly from 0 to 4 in 2 seconds, going from 1.9 to 2.1 gives 0.2 + 0.2 =
        // 0.4, where a plain difference would jump back by 3.6.
        return (c.Evaluate(clip.length) - c.Evaluate(tp)) + (c.Evaluate(tc) - c.Evaluate(0.0f));
    };
    Transform& t = transform();
    Vec3 prevEuler = rootRot ? Vec3(rootRot->Evaluate(tp)) : Vec3(0.0f);
    // Takes the clip's previous rotation out of the current one, leaving the object's own heading.
    // With yaw alone, an object at 90 degrees and a clip at 30 leave 60; a clip change of 5 then
    // gives 60 + 35 = 95.
    Quat frame = t.localRotation() * glm::inverse(math::Euler(prevEuler));
    if (rootPos) t.SetLocalPosition(t.localPosition() + frame * Vec3(change(*rootPos)));
    if (rootRot)
        t.SetLocalRotation(glm::normalize(frame * math::Euler(prevEuler + Vec3(change(*rootRot)))));
}

// Runs one frame for each layer in order: time, events, pose, then at most one transition. Later
// layers write after earlier ones, so they win where both key the same property.
void Animator::Advance(float dt) {
    if (!controller) return;
    if (boundTo_ != controller.get()) Reset();
    const auto& layers = controller->layers;
    // When frames aren't drawn and animateUnseen is off, only curve writes are skipped, root
    // motion included; time, events and transitions go on.
    const bool pose = animateUnseen || Engine::Current().framesDrawn();
    for (size_t l = 0; l < layers.size() && l < layers_.size(); ++l) {
        const AnimatorLayer& layer = layers[l];
        LayerState& ls = layers_[l];
        const AnimatorState& st = layer.states[static_cast<size_t>(ls.state)];
        int stateBefore = ls.state;
        bool fresh = ls.fresh;
        // Cleared before the events run, so that finding it set again afterwards reveals a Play
        // call, even one that restarted the same state.
        ls.fresh = false;
        double prev = ls.time;
        ls.time += static_cast<double>(dt) * speed * st.speed;
        if (st.clip) FireEvents(*st.clip, fresh ? ls.eventFrom : prev, ls.time, fresh);
        if (!registered_ || isDestroyed()) return;
        if (ls.fresh || ls.state != stateBefore) continue;  // an event played another state
        // The state's own values for this frame first (a clip that ends here shows its end),
        // then a transition and the new state's start.
        if (st.clip && pose) Sample(*st.clip, fresh ? ls.eventFrom : prev, ls.time, true);
        if (!registered_ || isDestroyed()) return;
        if (TryTransitions(layer, ls)) {
            const AnimatorState& next = layer.states[static_cast<size_t>(ls.state)];
            // Shows the new state's first pose in this same frame. Its events wait for the next
            // Advance, whose window includes time 0.
            if (next.clip && pose) Sample(*next.clip, ls.time, ls.time, false);
            if (!registered_ || isDestroyed()) return;
        }
    }
}

}  // namespace eng
