// MotionSystem: the engine service of this module. Each frame, after the routines, it advances
// the animators and then the tweens (so a tween may override an animated value, and tween
// callbacks see this frame's animated pose). Made on first use, so a bare TestWorld works.
#pragma once

#include <vector>

#include "core/Engine.h"
#include "motion/TweenRunner.h"

namespace eng {

class Animator;

class MotionSystem : public Subsystem {
  public:
    /// The system of the current engine, made on first use.
    static MotionSystem& Get();

    TweenRunner& tweens() { return tweens_; }

    void AfterRoutines(float dt) override;

    /// Animators advance while enabled and active (they register themselves).
    void AddAnimator(Animator& a);
    void RemoveAnimator(Animator& a);

  private:
    TweenRunner tweens_;
    std::vector<Animator*> animators_;  // nulls are holes left by removals during an advance
    size_t holes_ = 0;
    bool advancing_ = false;
};

}  // namespace eng
