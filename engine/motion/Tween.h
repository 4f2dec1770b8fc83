// Tweens: timed changes of a value (a transform's pose, a colour, any float through a getter and
// a setter) and sequences of them. Tweens advance once per frame with the frame duration, after
// the routines and before LateUpdate (see core/Engine.h). They are pooled: making, running and
// completing tweens allocates nothing once the pool has grown to the peak number in flight.
//
//   eng::tween::LocalMoveY(button.transform(), -0.5f, 0.15f).OnComplete([this] { Rise(); });
//   auto seq = eng::tween::Sequence();
//   seq.AppendInterval(2).Append(eng::tween::LocalMoveY(t, -5.62f, 3).SetRelative()).SetLoops(-1,
//   eng::LoopType::Yoyo);
//
// Every tween has a target object. When the target is destroyed the tween ends quietly at the
// next frame and calls nothing. Callbacks run inside the engine's guard.
#pragma once

#include <cstdint>
#include <utility>

#include "core/Handle.h"
#include "core/Math.h"
#include "motion/Ease.h"
#include "motion/InlineFunction.h"

namespace eng {

class Transform;

/// What a tween does when a loop ends and another begins.
enum class LoopType : int {
    Restart = 0,      ///< jump back to the start values
    Yoyo = 1,         ///< play backwards, then forwards again
    Incremental = 2,  ///< start the next loop where this one ended, adding the same change again
};

/// Callbacks hold captures of up to 64 bytes without a heap allocation.
using TweenCallback = InlineFunction<void()>;

/// A handle to a tween or a sequence. Cheap to copy; once the tween has ended (completed or
/// killed) the handle reads inactive and every call on it does nothing.
class Tween {
  public:
    Tween() = default;

    bool IsActive() const;
    explicit operator bool() const { return IsActive(); }
    /// The tween has begun (its delay is over and it has had its first update).
    bool IsStarted() const;

    Tween& SetEase(Ease ease);
    /// `loops` passes in all (1: play once); -1 repeats without end.
    Tween& SetLoops(int loops, LoopType type = LoopType::Restart);
    /// Seconds of game time before the tween starts; the start values are read when it starts.
    Tween& SetDelay(float seconds);
    /// The end value is an offset from the value the tween finds when it starts.
    Tween& SetRelative(bool relative = true);
    /// The object that Kill(target) matches (sequences take their first tween's target).
    Tween& SetTarget(Object& target);

    /// Called once, at the first update after the delay, before values are applied.
    Tween& OnStart(TweenCallback callback);
    /// Called on every update, after the tween has applied its values.
    Tween& OnUpdate(TweenCallback callback);
    /// Called once, when the last loop has played (or when killed with complete = true).
    Tween& OnComplete(TweenCallback callback);

    /// Ends the tween where it is (complete = false) or jumps to its end values and calls
    /// OnComplete (complete = true).
    void Kill(bool complete = false);
    void Complete() { Kill(true); }

    /// Seconds of one loop, without the delay.
    float Duration() const;
    /// Seconds since the tween was made, the delay included.
    float Elapsed() const;

    bool operator==(const Tween&) const = default;

  protected:
    friend class TweenRunner;
    Tween(uint32_t runner, uint32_t index, uint32_t generation)
        : runner_(runner), index_(index), generation_(generation) {}

    uint32_t runner_ = 0;
    uint32_t index_ = 0;
    uint32_t generation_ = 0;
};

/// A timeline of tweens. The tweens placed in it are owned by it: they run on its clock only.
/// Place tweens right after making them, before they have had an update.
class TweenSequence : public Tween {
  public:
    TweenSequence() = default;
    /// Places the tween after everything placed so far.
    TweenSequence& Append(Tween tween);
    /// Places the tween at the same start as the last appended one.
    TweenSequence& Join(Tween tween);
    /// Adds a pause of `seconds` after everything placed so far.
    TweenSequence& AppendInterval(float seconds);
    /// Places the tween at `atSeconds` from the start of the sequence.
    TweenSequence& Insert(float atSeconds, Tween tween);

  private:
    friend class TweenRunner;
    using Tween::Tween;
};

namespace tween {

// Transform tweens (the target is the transform). Angles are Euler degrees.

/// World position.
Tween Move(Transform& t, const Vec3& end, float seconds);
Tween LocalMove(Transform& t, const Vec3& end, float seconds);
Tween LocalMoveX(Transform& t, float end, float seconds);
Tween LocalMoveY(Transform& t, float end, float seconds);
Tween LocalMoveZ(Transform& t, float end, float seconds);
/// World rotation, the shortest way to the Euler target.
Tween Rotate(Transform& t, const Vec3& endEuler, float seconds);
/// Local rotation, the shortest way to the Euler target (relative: turns by the Euler angles).
Tween LocalRotate(Transform& t, const Vec3& endEuler, float seconds);
/// Local scale (world scale is not settable under a skewing parent).
Tween Scale(Transform& t, const Vec3& end, float seconds);
Tween Scale(Transform& t, float end, float seconds);
Tween LocalScale(Transform& t, const Vec3& end, float seconds);
/// World position along `jumps` arcs of `height` units (up is world +Y) ending at `end`.
Tween Jump(Transform& t, const Vec3& end, float height, int jumps, float seconds);

// Values through a getter and a setter. The target decides the tween's life: it ends quietly
// when the target is destroyed, so getter and setter may use it freely.

namespace detail {
using Getter = InlineFunction<Vec4()>;
using Setter = InlineFunction<void(const Vec4&)>;
enum class ValueKind : int { Float, Vec2, Vec3, Vec4, Alpha };
Tween MakeValueTween(ValueKind kind, const Vec4& end, float seconds, Object& target, Getter get,
                     Setter set);
}  // namespace detail

template <class G, class S>
Tween To(G get, S set, float end, float seconds, Object& target) {
    return detail::MakeValueTween(
        detail::ValueKind::Float, Vec4(end, 0, 0, 0), seconds, target,
        [g = std::move(get)]() { return Vec4(static_cast<float>(g()), 0, 0, 0); },
        [s = std::move(set)](const Vec4& v) { s(v.x); });
}
template <class G, class S>
Tween To(G get, S set, const Vec2& end, float seconds, Object& target) {
    return detail::MakeValueTween(
        detail::ValueKind::Vec2, Vec4(end, 0, 0), seconds, target,
        [g = std::move(get)]() { return Vec4(Vec2(g()), 0, 0); },
        [s = std::move(set)](const Vec4& v) { s(Vec2(v)); });
}
template <class G, class S>
Tween To(G get, S set, const Vec3& end, float seconds, Object& target) {
    return detail::MakeValueTween(
        detail::ValueKind::Vec3, Vec4(end, 0), seconds, target,
        [g = std::move(get)]() { return Vec4(Vec3(g()), 0); },
        [s = std::move(set)](const Vec4& v) { s(Vec3(v)); });
}
/// A colour (four channels).
template <class G, class S>
Tween To(G get, S set, const Color& end, float seconds, Object& target) {
    return detail::MakeValueTween(
        detail::ValueKind::Vec4, end, seconds, target,
        [g = std::move(get)]() { return Color(g()); },
        [s = std::move(set)](const Color& v) { s(v); });
}
/// Only the alpha of a colour; the other channels are read afresh on every update, so another
/// writer may change them meanwhile.
template <class G, class S>
Tween ToAlpha(G get, S set, float endAlpha, float seconds, Object& target) {
    return detail::MakeValueTween(
        detail::ValueKind::Alpha, Vec4(0, 0, 0, endAlpha), seconds, target,
        [g = std::move(get)]() { return Color(g()); },
        [s = std::move(set)](const Color& v) { s(v); });
}

/// An empty sequence to fill with Append, Join, AppendInterval and Insert.
TweenSequence Sequence();

/// Ends every tween whose target is `target`; returns how many. complete = true jumps them to
/// their end values and calls OnComplete.
int Kill(const Object& target, bool complete = false);
/// Ends every tween (what a scene reload needs: targets stay where the tweens left them).
int KillAll(bool complete = false);
/// Tweens running or waiting for their delay (a sequence counts once).
int ActiveCount();
bool IsTweening(const Object& target);

}  // namespace tween
}  // namespace eng
