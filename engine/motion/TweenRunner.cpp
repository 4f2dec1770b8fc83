// The tween pool: making, advancing, sequencing and killing tweens.
#include "motion/TweenRunner.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/Component.h"
#include "core/GameObject.h"
#include "core/Guard.h"
#include "core/Log.h"
#include "core/Transform.h"
#include "motion/MotionSystem.h"

namespace eng {
namespace {

// Total returns this for a tween that never ends, so a test such as elapsed >= Total(s) stays
// false and clamping to it changes nothing.
constexpr double kForever = std::numeric_limits<double>::infinity();
// Ids start at 1 because a default-made Tween carries runner id 0, which must match no runner.
uint32_t g_nextRunnerId = 1;
// Every slot may become a sequence later, so each gets room for a few children up front.
constexpr size_t kChildReserve = 4;
constexpr int kWarmSlots = 64;

// Turns n times as far as q about the same axis: a quarter turn about Y with n = 3 gives 270
// degrees about Y. q and -q are the same rotation, so the one with w >= 0 is used, which keeps the
// single turn at 180 degrees or less. A negative n turns the other way.
Quat Power(const Quat& q, int n) {
    if (n == 0) return Quat(1, 0, 0, 0);
    Quat d = q.w < 0 ? -q : q;
    float angle = glm::angle(d);
    // With next to no turn the axis is undefined, so the result is the identity whatever n is.
    if (angle < 1e-7f) return Quat(1, 0, 0, 0);
    return glm::angleAxis(angle * static_cast<float>(n), glm::axis(d));
}

/// The most loops counted: a loop count past it (a loop of 1e-30 s an hour in) would not fit
/// an int, and increments added on top of it must not overflow either.
constexpr int kMaxLoopIndex = std::numeric_limits<int>::max() / 4;

/// Which loop the local time `l` falls in (k, from 0) and how far into it (u, 0 to dur), for
/// loops of `dur` seconds (`loops` of them, or endless when not positive).
void LoopAt(double l, double dur, int loops, int& k, double& u) {
    const double kd = std::floor(l / dur);
    // At or past the end, the result is the end of the last loop and not the start of one more: l
    // = 6 in the example gives k = 2, u = 2. Without this a finished tween would snap back to its
    // start values.
    if (loops > 0 && kd >= static_cast<double>(loops)) {
        k = loops - 1;
        u = dur;
        return;
    }
    if (kd < static_cast<double>(kMaxLoopIndex)) {
        k = static_cast<int>(kd);
        u = l - kd * dur;
    } else {
        // So many loops in, only the place within the loop still shows.
        k = kMaxLoopIndex;
        u = std::fmod(l, dur);
    }
    // Rounding in l - kd * dur can land a hair outside the loop.
    u = std::clamp(u, 0.0, dur);
}

// Adds the loop count of an enclosing sequence to a tween's own. The sum is made in 64 bits and
// then clamped, so incremental sequences nested in one another cannot overflow.
int AddLoops(int a, int b) {
    const int64_t sum = static_cast<int64_t>(a) + b;
    return static_cast<int>(std::clamp<int64_t>(sum, -kMaxLoopIndex, kMaxLoopIndex));
}

}  // namespace

TweenRunner::TweenRunner() : id_(g_nextRunnerId++) {
    // A pool made up front: the tweens a level starts in play (a piece's half turn on a
    // contact) take slots made here, not new ones.
    for (int i = 0; i < kWarmSlots; ++i) free_.push_back(NewSlot());
    // AllocateSlot takes from the back of free_.
    std::reverse(free_.begin(), free_.end());  // handed out from index 0 up
}

TweenRunner& TweenRunner::Get() {
    return MotionSystem::Get().tweens();
}

// A handle stores only its runner's id, so this is how it finds its pool. Each runner gets its own
// id, so a handle that outlived its engine yields null and is not matched against slots of the
// next engine's runner.
TweenRunner* TweenRunner::Find(uint32_t id) {
    Engine* e = Engine::TryCurrent();
    if (!e || id == 0) return nullptr;
    auto* m = e->Get<MotionSystem>();
    return m && m->tweens().id_ == id ? &m->tweens() : nullptr;
}

// The generation tells the tween a handle was made for from a later one in the same slot. MarkDead
// raises it at once, so handles go inactive at the kill, even though the slot itself is recycled
// only at the end of an Advance.
TweenRunner::Slot* TweenRunner::Resolve(const Tween& h) {
    if (h.runner_ != id_ || h.index_ >= slots_.size()) return nullptr;
    Slot& s = slots_[h.index_];
    return s.generation == h.generation_ && s.state == State::Live ? &s : nullptr;
}
const TweenRunner::Slot* TweenRunner::Resolve(const Tween& h) const {
    return const_cast<TweenRunner*>(this)->Resolve(h);
}

// Puts a slot back to its defaults for reuse, except for two things: the generation, which must go
// on rising so that old handles stay invalid, and the child list's storage, which is moved out,
// emptied and moved back to keep its capacity. The arc fields are left alone, since Capture writes
// them before a rotation reads them.
void TweenRunner::ResetSlot(Slot& s) {
    uint32_t gen = s.generation;
    std::vector<Child> children = std::move(s.children);
    children.clear();
    s.get.Reset();
    s.set.Reset();
    s.onStart.Reset();
    s.onUpdate.Reset();
    s.onComplete.Reset();
    s.kind = Kind::Value;
    s.valueKind = tween::detail::ValueKind::Float;
    s.targetKind = TargetKind::Other;
    s.ease = kDefaultEase;
    s.loopType = LoopType::Restart;
    s.relative = s.started = s.owned = s.completed = false;
    s.axis = 0;
    s.loops = 1;
    s.lastIncrement = 0;
    s.delay = s.duration = s.height = 0.0f;
    s.jumps = 1;
    s.elapsed = 0.0;
    s.pos = -1.0;
    s.target.reset();
    s.endValue = s.from = s.to = Vec4(0.0f);
    s.qFrom = s.qTo = s.turns = Quat(1, 0, 0, 0);
    s.turnsIncrement = 0;
    s.lastAppend = s.length = 0.0;
    s.children = std::move(children);
    s.generation = gen;
    s.state = State::Free;
}

uint32_t TweenRunner::NewSlot() {
    uint32_t idx = static_cast<uint32_t>(slots_.size());
    slots_.emplace_back().children.reserve(kChildReserve);
    // The index lists have room for every slot, so moving slots between them never allocates.
    const size_t n = slots_.size();
    // Reserving twice the pool size spreads the cost, so the lists do not reallocate for each
    // added slot.
    for (std::vector<uint32_t>* list : {&active_, &pending_, &graveyard_, &free_})
        if (list->capacity() < n) list->reserve(2 * n);
    return idx;
}

uint32_t TweenRunner::AllocateSlot() {
    if (!free_.empty()) {
        uint32_t idx = free_.back();
        free_.pop_back();
        return idx;
    }
    return NewSlot();
}

Tween TweenRunner::Make(Kind kind, Object& target, float seconds, Slot*& out) {
    uint32_t idx = AllocateSlot();
    Slot& s = slots_[idx];
    s.state = State::Live;
    s.kind = kind;
    // Negative and NaN durations become 0; such a tween goes to its end values in its first
    // update.
    s.duration = seconds > 0.0f ? seconds : 0.0f;
    s.target = Ref<Object>(&target);
    // The kind is found once here, so that Alive and FaultOwner can use a static_cast on every
    // update.
    if (dynamic_cast<GameObject*>(&target))
        s.targetKind = TargetKind::GameObject;
    else if (dynamic_cast<Component*>(&target))
        s.targetKind = TargetKind::Component;
    else
        s.targetKind = TargetKind::Other;
    (advancing_ ? pending_ : active_).push_back(idx);
    out = &s;
    return Tween(id_, idx, s.generation);
}

Tween TweenRunner::MakeTransformTween(Kind kind, Transform& t, const Vec4& end, float seconds) {
    Slot* s;
    Tween h = Make(kind, t, seconds, s);
    s->endValue = end;
    return h;
}

Tween TweenRunner::MakeValueTween(tween::detail::ValueKind kind, const Vec4& end, float seconds,
                                  Object& target, tween::detail::Getter get,
                                  tween::detail::Setter set) {
    Slot* s;
    Tween h = Make(Kind::Value, target, seconds, s);
    s->valueKind = kind;
    s->endValue = end;
    s->get = std::move(get);
    s->set = std::move(set);
    return h;
}

TweenSequence TweenRunner::MakeSequence() {
    // A sequence starts without a target and with length 0; Place fills in both as tweens are
    // added.
    uint32_t idx = AllocateSlot();
    Slot& s = slots_[idx];
    s.state = State::Live;
    s.kind = Kind::Sequence;
    (advancing_ ? pending_ : active_).push_back(idx);
    return TweenSequence(id_, idx, s.generation);
}

void TweenRunner::SetAxis(const Tween& h, int axis) {
    // The axis indexes a Vec3 later on, so it must be 0, 1 or 2; nothing checks it here.
    if (Slot* s = Resolve(h)) s->axis = static_cast<uint8_t>(axis);
}

void TweenRunner::SetJump(const Tween& h, float height, int jumps) {
    if (Slot* s = Resolve(h)) {
        s->height = height;
        s->jumps = jumps > 0 ? jumps : 1;
    }
}

// Tells whether the tween may still touch its target. Advance asks before each update, because
// Capture and ApplyFraction use the transform pointer without a null check.
bool TweenRunner::Alive(const Slot& s) const {
    // Index 0 means no target was ever set, as in a sequence of pauses only; that is not the same
    // as a target that has gone.
    if (s.target.id().index != 0) {
        Object* o = s.target.get();
        if (!o) return false;
        if (s.targetKind == TargetKind::GameObject) {
            if (static_cast<GameObject*>(o)->isDestroyed()) return false;
        } else if (s.targetKind == TargetKind::Component) {
            auto* c = static_cast<Component*>(o);
            // A component also counts as gone once its game object is marked destroyed.
            if (c->isDestroyed() || c->gameObject().isDestroyed()) return false;
        }
    }
    // One child with a lost target ends the whole sequence. Children killed on their own no longer
    // match their generation and are passed over.
    if (s.kind == Kind::Sequence)
        for (const Child& c : s.children) {
            const Slot& ch = slots_[c.index];
            if (ch.generation == c.generation && !Alive(ch)) return false;
        }
    return true;
}

const Component* TweenRunner::FaultOwner(const Slot& s) const {
    if (s.targetKind != TargetKind::Component) return nullptr;
    return static_cast<const Component*>(s.target.get());
}

// With a delay of 0.5, a duration of 2 and 3 loops this is 6.5. Endless loops of zero length total
// just the delay: they end at once, and no later step divides by a zero loop length.
double TweenRunner::Total(const Slot& s) const {
    double one = s.kind == Kind::Sequence ? s.length : s.duration;
    if (s.loops < 0) return one > 0.0 ? kForever : s.delay;
    return s.delay + one * s.loops;
}

// Reads the start values and works out the end values, once, when the delay is over. Seek runs it
// inside the guard, because a getter is game code and may fail.
void TweenRunner::Capture(Slot& s) {
    using VK = tween::detail::ValueKind;
    if (s.kind == Kind::Sequence) {
        // Children in start order (insertion sort: stable and allocation-free).
        auto& c = s.children;
        // SweepChildren relies on this order. Children with equal starts keep the order they were
        // placed in, so the later placed one is applied last when playing forward.
        for (size_t i = 1; i < c.size(); ++i)
            for (size_t j = i; j > 0 && c[j - 1].start > c[j].start; --j) std::swap(c[j - 1], c[j]);
        return;
    }
    if (s.kind == Kind::Value) {
        Vec4 v = s.get();
        // Only w takes part; the colour channels come from the getter again in ApplyFraction.
        if (s.valueKind == VK::Alpha) v = Vec4(0, 0, 0, v.w);
        s.from = v;
        s.to = s.relative ? v + s.endValue : s.endValue;
        return;
    }
    auto* t = static_cast<Transform*>(s.target.get());
    switch (s.kind) {
        case Kind::Position:
        case Kind::Jump:
            s.from = Vec4(t->position(), 0);
            break;
        case Kind::LocalPosition:
            s.from = Vec4(t->localPosition(), 0);
            break;
        case Kind::LocalAxis:
            s.from = Vec4(t->localPosition()[s.axis], 0, 0, 0);
            break;
        case Kind::LocalScale:
            s.from = Vec4(t->localScale(), 0);
            break;
        case Kind::Rotation:
        case Kind::LocalRotation: {
            s.qFrom = s.kind == Kind::Rotation ? t->rotation() : t->localRotation();
            Quat e = math::Euler(Vec3(s.endValue));
            // Multiplying on the right makes a relative turn act about the object's own axes as
            // they stand at the start.
            s.qTo = s.relative ? s.qFrom * e : e;
            // Negating a quaternion keeps the rotation but picks the other way round to it.
            if (glm::dot(s.qFrom, s.qTo) < 0.0f) s.qTo = -s.qTo;  // the shortest way
            // As glm::slerp works it out, kept for every frame of the tween.
            float cosTheta = glm::dot(s.qFrom, s.qTo);
            s.qArcEnd = s.qTo;
            if (cosTheta < 0.0f) {
                s.qArcEnd = -s.qTo;
                cosTheta = -cosTheta;
            }
            // For nearly equal rotations the sine of the arc is close to zero and ApplyFraction
            // would divide by it, so those are mixed linearly instead.
            s.arcLinear = cosTheta > 1.0f - glm::epsilon<float>();
            s.arcAngle = s.arcLinear ? 0.0f : std::acos(cosTheta);
            s.arcSin = s.arcLinear ? 0.0f : std::sin(s.arcAngle);
            s.turns = Quat(1, 0, 0, 0);
            s.turnsIncrement = 0;
            return;
        }
        default:
            break;
    }
    s.to = s.relative ? s.from + s.endValue : s.endValue;
}

// Applies the eased fraction e plus inc whole changes. From 2 to 5 with inc = 2 and e = 0.5 gives
// 2 + 3 * 2.5 = 9.5. An ease may take e outside 0 to 1, and the value then overshoots.
void TweenRunner::ApplyFraction(Slot& s, float e, int inc) {
    using VK = tween::detail::ValueKind;
    Vec4 v = s.from + (s.to - s.from) * (e + static_cast<float>(inc));
    if (s.kind == Kind::Value) {
        if (s.valueKind == VK::Alpha) {
            Color c = s.get();
            c.a = v.w;
            s.set(c);
        } else {
            s.set(v);
        }
        return;
    }
    auto* t = static_cast<Transform*>(s.target.get());
    switch (s.kind) {
        case Kind::Position:
            t->SetPosition(Vec3(v));
            break;
        case Kind::LocalPosition:
            t->SetLocalPosition(Vec3(v));
            break;
        case Kind::LocalAxis: {
            // The position is read again each time, so the other two axes can be moved by another
            // tween or by game code meanwhile.
            Vec3 p = t->localPosition();
            p[s.axis] = v.x;
            t->SetLocalPosition(p);
            break;
        }
        case Kind::LocalScale:
            t->SetLocalScale(Vec3(v));
            break;
        case Kind::Jump: {
            Vec3 p(v);
            // The whole part of phase is the jump number and f the place within that jump. With 2
            // jumps, e = 0.25 gives phase 0.5 and f = 0.5, where 4 * f * (1 - f) is 1 and the arc
            // is at full height. The arc comes on top of the straight path's own y.
            float phase = e * static_cast<float>(s.jumps);
            float f = phase - std::floor(phase);
            // Keeps the object from hopping again when the ease overshoots past the end.
            if (e >= 1.0f) f = 0.0f;
            p.y += s.height * 4.0f * f * (1.0f - f);
            t->SetPosition(p);
            break;
        }
        case Kind::Rotation:
        case Kind::LocalRotation: {
            // glm::slerp(qFrom, qTo, e), its arc found at the start.
            const Quat& x = s.qFrom;
            const Quat& z = s.qArcEnd;
            Quat q = s.arcLinear
                         ? Quat(glm::mix(x.w, z.w, e), glm::mix(x.x, z.x, e), glm::mix(x.y, z.y, e),
                                glm::mix(x.z, z.z, e))
                         : (std::sin((1.0f - e) * s.arcAngle) * x + std::sin(e * s.arcAngle) * z) /
                               s.arcSin;
            if (inc != 0) {
                if (inc != s.turnsIncrement) {
                    // qTo * inverse(qFrom) is the turn made by one loop. It is applied on the
                    // left, so loop inc carries on from where the one before it ended.
                    s.turns = Power(s.qTo * glm::inverse(s.qFrom), inc);
                    s.turnsIncrement = inc;
                }
                q = s.turns * q;
            }
            // The linear mix does not have unit length, and rounding adds to the error.
            q = glm::normalize(q);
            if (s.kind == Kind::Rotation)
                t->SetRotation(q);
            else
                t->SetLocalRotation(q);
            break;
        }
        default:
            break;
    }
}

// Turns local time into a loop number and an eased fraction. `increment` comes from an enclosing
// sequence and is 0 at the top level.
void TweenRunner::ApplyAt(Slot& s, double t, int increment) {
    double l = t - s.delay;
    if (l < 0.0) l = 0.0;
    int k;
    double frac;
    if (s.duration <= 0.0f) {
        // A tween without length goes straight to the end of its last loop. With Yoyo and 2 loops
        // that is k = 1, so the flip below leaves it at its start values.
        k = s.loops > 0 ? s.loops - 1 : 0;
        frac = 1.0;
    } else {
        double u = 0.0;
        LoopAt(l, s.duration, s.loops, k, u);
        frac = u / s.duration;
    }
    // Odd loops of a Yoyo run backwards. The fraction is flipped before easing, so the way back
    // retraces the same curve.
    if (s.loopType == LoopType::Yoyo && (k & 1)) frac = 1.0 - frac;
    int inc = AddLoops(increment, s.loopType == LoopType::Incremental ? k : 0);
    ApplyFraction(s, ease::Evaluate(s.ease, static_cast<float>(frac)), inc);
}

void TweenRunner::Call(uint32_t index, TweenCallback Slot::*which, const char* hook, bool once) {
    Slot& s = slots_[index];
    // An earlier callback may have killed the tween; after that none of its other callbacks may
    // run.
    if (s.state != State::Live || !(s.*which)) return;
    if (once) {
        // Moving the callback out first means that it cannot run a second time, even if it acts on
        // this same tween.
        TweenCallback cb = std::move(s.*which);
        Guarded(FaultOwner(s), hook, [&] { cb(); });
    } else {
        Guarded(FaultOwner(s), hook, [&] { (s.*which)(); });
    }
}

void TweenRunner::Seek(uint32_t index, double t, int increment, bool forward) {
    Slot& s = slots_[index];
    double total = Total(s);
    if (t > total) t = total;
    if (t < 0.0) t = 0.0;
    if (!s.started) {
        // pos stays at -1 while waiting, so the tween still counts as never applied.
        if (t < s.delay) return;  // still waiting
        if (!Guarded(FaultOwner(s), "OnTweenStart", [&] { Capture(s); })) {
            MarkDead(index);
            return;
        }
        s.started = true;
        Call(index, &Slot::onStart, "OnTweenStart", true);
        // OnStart may kill its own tween. The same check follows each step below that can run game
        // code. The reference s stays valid throughout, as slots_ is a deque and dead slots are
        // not reset while Advance is walking.
        if (s.state != State::Live) return;
    }
    if (s.kind == Kind::Sequence) {
        double dur = s.length;
        // -1 stands for not yet played, so that children placed at time 0 are seen as newly
        // reached.
        double lp = s.pos < 0.0 ? -1.0 : s.pos - s.delay;
        double lt = t - s.delay;
        if (dur <= 0.0) {
            // All children of a zero-length sequence sit at time 0, so a single sweep plays them,
            // once.
            if (s.pos < 0.0) SweepChildren(index, -1.0, 0.0, increment);
        } else {
            auto map = [&](double l, int& k, double& u) {
                if (l < 0.0) {
                    k = 0;
                    u = -1.0;
                    return;
                }
                LoopAt(l, dur, s.loops, k, u);
            };
            // Turns a place within loop k into a place on the children's timeline, mirrored on the
            // odd loops of a Yoyo.
            auto at = [&](int k, double u) {
                return s.loopType == LoopType::Yoyo && (k & 1) && u >= 0.0 ? dur - u : u;
            };
            auto inc = [&](int k) {
                return s.loopType == LoopType::Incremental ? AddLoops(increment, k) : increment;
            };
            int kp, kc;
            double up, uc;
            map(lp, kp, up);
            map(lt, kc, uc);
            if (kp == kc) {
                SweepChildren(index, at(kp, up), at(kc, uc), inc(kc));
            } else {
                // Crossing into another loop takes three sweeps: finish the old loop, go to the
                // start of the new one, then play up to now. For 3 second loops and a step from 2
                // to 4, Restart sweeps 2 to 3, 3 back to 0 and 0 to 1; Yoyo sweeps 2 to 3, stays
                // at 3, then goes 3 to 2. Loops skipped whole in a long step are not played.
                SweepChildren(index, at(kp, up), at(kp, dur), inc(kp));
                if (s.state == State::Live) SweepChildren(index, at(kp, dur), at(kc, 0.0), inc(kc));
                if (s.state == State::Live) SweepChildren(index, at(kc, 0.0), at(kc, uc), inc(kc));
            }
        }
    } else if (!Guarded(FaultOwner(s), "OnTweenUpdate", [&] { ApplyAt(s, t, increment); })) {
        MarkDead(index);
        return;
    }
    if (s.state != State::Live) return;
    s.pos = t;
    Call(index, &Slot::onUpdate, "OnTweenUpdate", false);
    // Backward sweeps do not complete a child. The flag is cleared only when the slot is reset, so
    // a child replayed by a looping sequence calls OnComplete once.
    if (forward && t >= total && !s.completed && s.state == State::Live) {
        s.completed = true;
        Call(index, &Slot::onComplete, "OnTweenComplete", true);
    }
}

// Brings each child to its own local time for the sequence time `to`. Going backwards they are
// visited in reverse, so when two children drive the same value the earlier one is applied last
// and its start value stands.
void TweenRunner::SweepChildren(uint32_t seq, double from, double to, int increment) {
    Slot& s = slots_[seq];
    bool forward = to >= from;
    size_t n = s.children.size();
    for (size_t i = 0; i < n && s.state == State::Live; ++i) {
        // A copy, since a callback may place another tween in this sequence and move the list.
        Child c = s.children[forward ? i : n - 1 - i];
        Slot& ch = slots_[c.index];
        if (ch.state != State::Live || ch.generation != c.generation) continue;
        double target = to - c.start;
        double chTotal = Total(ch);
        // A child starting at 2 with a total of 1 is at 0.5 when `to` is 2.5, and held at its end
        // from 3 on. Finished children stay live, so that a later loop can replay them.
        if (target < 0.0) target = 0.0;
        if (target > chTotal) target = chTotal;
        bool apply =
            ch.pos < 0.0 ? to >= c.start : (target != ch.pos || increment != ch.lastIncrement);
        if (!apply) continue;
        ch.lastIncrement = increment;
        Seek(c.index, target, increment, forward);
    }
}

void TweenRunner::MarkDead(uint32_t index) {
    Slot& s = slots_[index];
    if (s.state != State::Live) return;
    s.state = State::Dead;
    // The raised generation cuts off handles now. The slot goes to the graveyard and is not freed,
    // because one of its callbacks may be running at this moment.
    ++s.generation;
    graveyard_.push_back(index);
    for (size_t i = 0; i < s.children.size(); ++i) {
        const Child& c = s.children[i];
        // A child killed earlier may have had its slot reused by an unrelated tween, which must
        // not be killed here.
        if (slots_[c.index].generation == c.generation) MarkDead(c.index);
    }
}

void TweenRunner::CompleteNow(uint32_t index) {
    Slot& s = slots_[index];
    double end = Total(s);
    // An endless tween has no last loop, so it jumps to the end of the current one. With a delay
    // of 1, loops of 2 seconds and 6 seconds elapsed, l = 5, k = 3 and end = 7.
    if (end == kForever) {
        double one = s.kind == Kind::Sequence ? s.length : s.duration;
        double l = s.elapsed - s.delay;
        double k = l > 0.0 ? std::floor(l / one) + 1.0 : 1.0;
        end = s.delay + k * one;
    }
    if (!s.owned) s.elapsed = end;
    Seek(index, end, 0, true);
    // Seek compares against Total, which is infinite for an endless tween, so OnComplete has to be
    // called here in that case.
    if (s.state == State::Live && !s.completed) {
        s.completed = true;
        Call(index, &Slot::onComplete, "OnTweenComplete", true);
    }
    MarkDead(index);
}

void TweenRunner::Advance(float dt) {
    // While this is set new tweens go to pending_, so active_ does not change during the walk and
    // a tween made in a callback has its first update in the next frame.
    advancing_ = true;
    for (size_t i = 0; i < active_.size(); ++i) {
        uint32_t idx = active_[i];
        Slot& s = slots_[idx];
        // Tweens placed in a sequence are moved by SweepChildren, on the sequence's clock.
        if (s.state != State::Live || s.owned) continue;
        if (!Alive(s)) {
            MarkDead(idx);
            continue;
        }
        s.elapsed += dt;
        Seek(idx, s.elapsed, 0, true);
        if (s.state == State::Live && s.elapsed >= Total(s)) MarkDead(idx);
    }
    advancing_ = false;

    // Dead and placed tweens leave the list, and the others keep their order. This has to come
    // before the graveyard is emptied: a reused slot whose old index was still listed would be
    // advanced twice a frame.
    size_t w = 0;
    for (uint32_t idx : active_) {
        const Slot& s = slots_[idx];
        if (s.state == State::Live && !s.owned) active_[w++] = idx;
    }
    active_.resize(w);
    for (uint32_t idx : pending_) {
        const Slot& s = slots_[idx];
        if (s.state == State::Live && !s.owned) active_.push_back(idx);
    }
    pending_.clear();
    for (uint32_t idx : graveyard_) {
        ResetSlot(slots_[idx]);
        free_.push_back(idx);
    }
    graveyard_.clear();
}

int TweenRunner::Kill(const Object& target, bool complete) {
    int n = 0;
    HandleId id = target.handle();
    // Walked by index, because CompleteNow runs callbacks that may make tweens and grow these
    // lists.
    for (auto* list : {&active_, &pending_}) {
        for (size_t i = 0; i < list->size(); ++i) {
            uint32_t idx = (*list)[i];
            Slot& s = slots_[idx];
            // Placed tweens are not matched by their own target; they end with their sequence,
            // which has a target of its own.
            if (s.state != State::Live || s.owned || !(s.target.id() == id)) continue;
            ++n;
            if (complete)
                CompleteNow(idx);
            else
                MarkDead(idx);
        }
    }
    return n;
}

int TweenRunner::KillAll(bool complete) {
    int n = 0;
    for (auto* list : {&active_, &pending_}) {
        for (size_t i = 0; i < list->size(); ++i) {
            uint32_t idx = (*list)[i];
            Slot& s = slots_[idx];
            if (s.state != State::Live || s.owned) continue;
            ++n;
            // Completing applies values to the target, so a tween whose target is gone is dropped
            // without that.
            if (complete && Alive(s))
                CompleteNow(idx);
            else
                MarkDead(idx);
        }
    }
    return n;
}

int TweenRunner::ActiveCount() const {
    int n = 0;
    for (auto* list : {&active_, &pending_})
        for (uint32_t idx : *list) {
            const Slot& s = slots_[idx];
            // Killed and newly placed tweens stay in the lists until the next Advance, hence the
            // test.
            if (s.state == State::Live && !s.owned) ++n;
        }
    return n;
}

bool TweenRunner::IsTweening(const Object& target) const {
    HandleId id = target.handle();
    for (auto* list : {&active_, &pending_})
        for (uint32_t idx : *list) {
            const Slot& s = slots_[idx];
            if (s.state == State::Live && !s.owned && s.target.id() == id) return true;
        }
    return false;
}

// Hands a tween over to a sequence. The child must not have started, because its start values are
// to be read on the sequence's clock; refusing placed tweens and the sequence itself keeps each
// child under one owner.
void TweenRunner::Place(const Tween& seqHandle, const Tween& childHandle, double start,
                        bool append) {
    Slot* s = Resolve(seqHandle);
    Slot* c = Resolve(childHandle);
    if (!s || s->kind != Kind::Sequence) return;
    if (!c || c == s || c->owned || c->started) {
        log::Warning(
            "Tween sequence: only a fresh tween that is in no other sequence can be placed");
        return;
    }
    if (c->loops < 0) {
        log::Warning("Tween sequence: a tween without end cannot be placed; it plays once");
        // An endless child would make the sequence's length infinite, and nothing could follow it.
        c->loops = 1;
    }
    c->owned = true;
    s->children.push_back({childHandle.index_, childHandle.generation_, start});
    // The length is the latest end of any child, its delay and loops included: a start of 2, a
    // delay of 0.5 and two loops of 1 second end at 4.5.
    s->length = std::max(s->length, start + Total(*c));
    if (append) s->lastAppend = start;
    // The first placed tween that has a target lends it to the sequence, so that Kill(target) and
    // IsTweening find the sequence.
    if (s->target.id().index == 0 && c->target.id().index != 0) {
        s->target = c->target;
        s->targetKind = c->targetKind;
    }
}

}  // namespace eng
