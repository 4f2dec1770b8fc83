// The motion service: per-frame advance of animators, then tweens.
#include "motion/MotionSystem.h"

#include "motion/Animator.h"

namespace eng {

// Advances the animators and then the tweens once per frame, keeping the animator list stable
// while it is walked. A removal during the walk leaves a null hole, which is squeezed out when the
// walk ends.
MotionSystem& MotionSystem::Get() {
    Engine& e = Engine::Current();
    if (auto* m = e.Get<MotionSystem>()) return *m;
    return e.AddSubsystem<MotionSystem>();
}

void MotionSystem::AfterRoutines(float dt) {
    advancing_ = true;
    // Animators added meanwhile wait for the next frame.
    size_t n = animators_.size();
    for (size_t i = 0; i < n; ++i)
        if (Animator* a = animators_[i]) a->Advance(dt);
    advancing_ = false;
    if (holes_ > 0) {
        size_t w = 0;
        for (Animator* a : animators_)
            if (a) animators_[w++] = a;
        animators_.resize(w);
        holes_ = 0;
    }
    // Runs after advancing_ is cleared, so an animator removed by a tween callback is taken out of
    // the list at once.
    tweens_.Advance(dt);
}

void MotionSystem::AddAnimator(Animator& a) {
    for (Animator* x : animators_)
        if (x == &a) return;
    animators_.push_back(&a);
}

void MotionSystem::RemoveAnimator(Animator& a) {
    for (auto& x : animators_)
        if (x == &a) {
            x = nullptr;
            ++holes_;
        }
    // Mid-advance the entries must keep their indices, or the running loop would skip an animator.
    if (!advancing_ && holes_ > 0) {
        size_t w = 0;
        for (Animator* x : animators_)
            if (x) animators_[w++] = x;
        animators_.resize(w);
        holes_ = 0;
    }
}

}  // namespace eng
