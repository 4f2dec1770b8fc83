// Tween handles and the tween-making functions of the public API.
#include "motion/Tween.h"

#include "core/GameObject.h"
#include "core/Transform.h"
#include "motion/TweenRunner.h"

namespace eng {

// Implements tween handles and the functions that make tweens. A handle owns no tween: its methods
// look up the runner and resolve the handle to a slot, and when either lookup fails they do
// nothing or return false or zero. Setters write straight into the slot, while sequence methods
// pass the tween and its start time to the runner's Place. The macro does the lookup for methods
// that change something: it declares r and s, and returns its argument from the calling method
// when there is no slot.
#define MH_TWEEN_SLOT(...)                                  \
    TweenRunner* r = TweenRunner::Find(runner_);            \
    TweenRunner::Slot* s = r ? r->Resolve(*this) : nullptr; \
    if (!s) return __VA_ARGS__

bool Tween::IsActive() const {
    TweenRunner* r = TweenRunner::Find(runner_);
    return r && r->Resolve(*this);
}

bool Tween::IsStarted() const {
    TweenRunner* r = TweenRunner::Find(runner_);
    const TweenRunner::Slot* s = r ? r->Resolve(*this) : nullptr;
    return s && s->started;
}

Tween& Tween::SetEase(Ease ease) {
    MH_TWEEN_SLOT(*this);
    // Default is replaced here, so the slot gets a concrete ease.
    s->ease = ease == Ease::Default ? kDefaultEase : ease;
    return *this;
}

Tween& Tween::SetLoops(int loops, LoopType type) {
    MH_TWEEN_SLOT(*this);
    // Any negative count is stored as -1 and zero becomes a single play: -5 gives -1, 0 gives 1
    // and 3 stays 3.
    s->loops = loops < 0 ? -1 : (loops == 0 ? 1 : loops);
    s->loopType = type;
    return *this;
}

Tween& Tween::SetDelay(float seconds) {
    MH_TWEEN_SLOT(*this);
    // Written as a greater-than test so that NaN, like a negative delay, ends up as 0.
    s->delay = seconds > 0.0f ? seconds : 0.0f;
    return *this;
}

Tween& Tween::SetRelative(bool relative) {
    MH_TWEEN_SLOT(*this);
    s->relative = relative;
    return *this;
}

Tween& Tween::SetTarget(Object& target) {
    MH_TWEEN_SLOT(*this);
    s->target = Ref<Object>(&target);
    // The type is tested once here and kept as a tag beside the reference, so it can be read later
    // without another cast.
    if (dynamic_cast<GameObject*>(&target))
        s->targetKind = TweenRunner::TargetKind::GameObject;
    else if (dynamic_cast<Component*>(&target))
        s->targetKind = TweenRunner::TargetKind::Component;
    else
        s->targetKind = TweenRunner::TargetKind::Other;
    return *this;
}

Tween& Tween::OnStart(TweenCallback callback) {
    MH_TWEEN_SLOT(*this);
    // The slot has one callback of each sort, so a second call replaces the first instead of
    // adding to it.
    s->onStart = std::move(callback);
    return *this;
}

Tween& Tween::OnUpdate(TweenCallback callback) {
    MH_TWEEN_SLOT(*this);
    s->onUpdate = std::move(callback);
    return *this;
}

Tween& Tween::OnComplete(TweenCallback callback) {
    MH_TWEEN_SLOT(*this);
    s->onComplete = std::move(callback);
    return *this;
}

void Tween::Kill(bool complete) {
    // The empty argument makes the macro expand to a plain return, as this method returns nothing.
    MH_TWEEN_SLOT();
    if (s->owned) complete = false;  // a placed tween lives on its sequence's clock
    if (complete)
        r->CompleteNow(index_);
    else
        r->MarkDead(index_);
}

float Tween::Duration() const {
    TweenRunner* r = TweenRunner::Find(runner_);
    const TweenRunner::Slot* s = r ? r->Resolve(*this) : nullptr;
    if (!s) return 0.0f;
    // A sequence is measured by its length, which grows as it is built; other tweens by their set
    // duration. Delay and loop count are not added in.
    return static_cast<float>(s->kind == TweenRunner::Kind::Sequence ? s->length : s->duration);
}

float Tween::Elapsed() const {
    TweenRunner* r = TweenRunner::Find(runner_);
    const TweenRunner::Slot* s = r ? r->Resolve(*this) : nullptr;
    return s ? static_cast<float>(s->elapsed) : 0.0f;
}

TweenSequence& TweenSequence::Append(Tween tween) {
    MH_TWEEN_SLOT(*this);
    // Starts at the current end of the sequence; the last argument tells Place that this is an
    // append, which Join and Insert are not.
    r->Place(*this, tween, s->length, true);
    return *this;
}

TweenSequence& TweenSequence::Join(Tween tween) {
    MH_TWEEN_SLOT(*this);
    // Starts at lastAppend rather than at the end, so the joined tween runs alongside the one
    // appended last.
    r->Place(*this, tween, s->lastAppend, false);
    return *this;
}

TweenSequence& TweenSequence::AppendInterval(float seconds) {
    MH_TWEEN_SLOT(*this);
    // Only the end moves: from a length of 2, an interval of 0.5 makes the next Append start at
    // 2.5. lastAppend is untouched, so a Join after the interval starts where it would have
    // without it.
    if (seconds > 0.0f) s->length += seconds;
    return *this;
}

TweenSequence& TweenSequence::Insert(float atSeconds, Tween tween) {
    MH_TWEEN_SLOT(*this);
    // A negative time is raised to 0, the start of the sequence.
    r->Place(*this, tween, atSeconds > 0.0f ? atSeconds : 0.0f, false);
    return *this;
}

#undef MH_TWEEN_SLOT

namespace tween {
namespace {
using Kind = TweenRunner::Kind;
Tween Make(Kind kind, Transform& t, const Vec4& end, float seconds) {
    return TweenRunner::Get().MakeTransformTween(kind, t, end, seconds);
}
Tween Axis(Transform& t, int axis, float end, float seconds) {
    // The end value goes in the first component whichever axis is meant; SetAxis then records
    // which one it applies to.
    Tween h = Make(Kind::LocalAxis, t, Vec4(end, 0, 0, 0), seconds);
    TweenRunner::Get().SetAxis(h, axis);
    return h;
}
}  // namespace

Tween Move(Transform& t, const Vec3& end, float seconds) {
    return Make(Kind::Position, t, Vec4(end, 0), seconds);
}
Tween LocalMove(Transform& t, const Vec3& end, float seconds) {
    return Make(Kind::LocalPosition, t, Vec4(end, 0), seconds);
}
Tween LocalMoveX(Transform& t, float end, float seconds) {
    return Axis(t, 0, end, seconds);
}
Tween LocalMoveY(Transform& t, float end, float seconds) {
    return Axis(t, 1, end, seconds);
}
Tween LocalMoveZ(Transform& t, float end, float seconds) {
    return Axis(t, 2, end, seconds);
}
Tween Rotate(Transform& t, const Vec3& endEuler, float seconds) {
    // The Euler angles are handed over as given, with no conversion to a quaternion here.
    return Make(Kind::Rotation, t, Vec4(endEuler, 0), seconds);
}
Tween LocalRotate(Transform& t, const Vec3& endEuler, float seconds) {
    return Make(Kind::LocalRotation, t, Vec4(endEuler, 0), seconds);
}
Tween Scale(Transform& t, const Vec3& end, float seconds) {
    return Make(Kind::LocalScale, t, Vec4(end, 0), seconds);
}
Tween Scale(Transform& t, float end, float seconds) {
    return Scale(t, Vec3(end), seconds);
}
Tween LocalScale(Transform& t, const Vec3& end, float seconds) {
    // The same tween as Scale, which already works on the local scale.
    return Scale(t, end, seconds);
}
Tween Jump(Transform& t, const Vec3& end, float height, int jumps, float seconds) {
    Tween h = Make(Kind::Jump, t, Vec4(end, 0), seconds);
    // Height and jump count do not fit the shared end-value arguments, so they are set on the new
    // tween before the handle is returned.
    TweenRunner::Get().SetJump(h, height, jumps);
    return h;
}

namespace detail {
Tween MakeValueTween(ValueKind kind, const Vec4& end, float seconds, Object& target, Getter get,
                     Setter set) {
    return TweenRunner::Get().MakeValueTween(kind, end, seconds, target, std::move(get),
                                             std::move(set));
}
}  // namespace detail

TweenSequence Sequence() {
    return TweenRunner::Get().MakeSequence();
}
// This and the functions below act on the runner that Get() returns, while a handle's methods use
// the runner recorded in the handle.
int Kill(const Object& target, bool complete) {
    return TweenRunner::Get().Kill(target, complete);
}
int KillAll(bool complete) {
    return TweenRunner::Get().KillAll(complete);
}
int ActiveCount() {
    return TweenRunner::Get().ActiveCount();
}
bool IsTweening(const Object& target) {
    return TweenRunner::Get().IsTweening(target);
}

}  // namespace tween
}  // namespace eng
