// TweenRunner: the pool of tweens and sequences and their per-frame advance. Game code uses
// motion/Tween.h; this header is for the motion system and for tests that drive time directly.
#pragma once

#include <cstdint>
#include <deque>
#include <vector>

#include "core/Handle.h"
#include "core/Math.h"
#include "motion/Tween.h"

namespace eng {

class Component;

class TweenRunner {
  public:
    TweenRunner();
    TweenRunner(const TweenRunner&) = delete;
    TweenRunner& operator=(const TweenRunner&) = delete;

    /// The runner of the current engine, made on first use.
    static TweenRunner& Get();
    /// The runner of the current engine if it has one.
    static TweenRunner* Find(uint32_t id);

    /// Advances every running tween by dt seconds of game time.
    void Advance(float dt);

    int Kill(const Object& target, bool complete);
    int KillAll(bool complete);
    int ActiveCount() const;
    bool IsTweening(const Object& target) const;
    /// Slots in the pool (live and free), for tests and benchmarks.
    size_t poolSize() const { return slots_.size(); }

    enum class Kind : uint8_t {
        Position,
        LocalPosition,
        LocalAxis,
        Rotation,
        LocalRotation,
        LocalScale,
        Jump,
        Value,
        Sequence,
    };
    enum class TargetKind : uint8_t { GameObject, Component, Other };

    // Making tweens (used by the functions of Tween.h).
    Tween MakeTransformTween(Kind kind, Transform& t, const Vec4& end, float seconds);
    Tween MakeValueTween(tween::detail::ValueKind kind, const Vec4& end, float seconds,
                         Object& target, tween::detail::Getter get, tween::detail::Setter set);
    TweenSequence MakeSequence();
    void SetAxis(const Tween& h, int axis);
    void SetJump(const Tween& h, float height, int jumps);

  private:
    friend class Tween;
    friend class TweenSequence;

    struct Child {
        uint32_t index;
        uint32_t generation;  // the child's; a child killed on its own no longer matches
        double start;         // seconds from the start of the sequence
    };
    enum class State : uint8_t { Free, Live, Dead };

    struct Slot {
        uint32_t generation = 1;
        State state = State::Free;
        Kind kind = Kind::Value;
        tween::detail::ValueKind valueKind = tween::detail::ValueKind::Float;
        TargetKind targetKind = TargetKind::Other;
        Ease ease = kDefaultEase;
        LoopType loopType = LoopType::Restart;
        bool relative = false;
        bool started = false;
        bool owned = false;      // placed in a sequence
        bool completed = false;  // OnComplete has been called
        uint8_t axis = 0;
        int loops = 1;
        int lastIncrement = 0;
        float delay = 0.0f;
        float duration = 0.0f;
        float height = 0.0f;  // jump
        int jumps = 1;
        double elapsed = 0.0;  // top level: time since made
        double pos = -1.0;     // last applied local time (delay included); -1: never
        Ref<Object> target;
        Vec4 endValue{0.0f};  // as given (an offset when relative)
        Vec4 from{0.0f}, to{0.0f};
        Quat qFrom{1, 0, 0, 0}, qTo{1, 0, 0, 0};
        // The arc between them, found once at the start: each frame's slerp needs no acos.
        Quat qArcEnd{1, 0, 0, 0};
        float arcAngle = 0.0f, arcSin = 0.0f;
        bool arcLinear = true;
        // An incremental loop's whole turns so far (the arc's power), kept while the loop count
        // stays: worked out once a loop, not every frame.
        Quat turns{1, 0, 0, 0};
        int turnsIncrement = 0;
        tween::detail::Getter get;
        tween::detail::Setter set;
        TweenCallback onStart, onUpdate, onComplete;
        std::vector<Child> children;            // sequences
        double lastAppend = 0.0, length = 0.0;  // sequences: last Append start, one loop
    };

    Slot* Resolve(const Tween& h);
    const Slot* Resolve(const Tween& h) const;
    /// A free slot's index (reused, or a new slot with its child list reserved).
    uint32_t AllocateSlot();
    /// A fresh slot at the end of the pool.
    uint32_t NewSlot();
    Tween Make(Kind kind, Object& target, float seconds, Slot*& out);
    bool Alive(const Slot& s) const;
    const Component* FaultOwner(const Slot& s) const;
    double Total(const Slot& s) const;  // delay + all loops; infinity without end
    void Capture(Slot& s);
    void ApplyAt(Slot& s, double t, int increment);
    void ApplyFraction(Slot& s, float eased, int increment);
    /// Moves a tween to local time t (delay included), applying values and firing callbacks.
    void Seek(uint32_t index, double t, int increment, bool forward);
    void SweepChildren(uint32_t seq, double from, double to, int increment);
    void Call(uint32_t index, TweenCallback Slot::*which, const char* hook, bool once);
    void MarkDead(uint32_t index);
    void Finish(uint32_t index);
    void Place(const Tween& seq, const Tween& child, double start, bool append);
    void CompleteNow(uint32_t index);
    void ResetSlot(Slot& s);

    uint32_t id_;
    std::deque<Slot> slots_;  // a deque: growing keeps references valid during callbacks
    std::vector<uint32_t> active_, pending_, graveyard_, free_;
    bool advancing_ = false;
};

}  // namespace eng
