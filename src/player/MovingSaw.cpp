/*
 * Builds the whole motion up front as one tween sequence.
 */
#include "player/MovingSaw.h"

#include "motion/Tween.h"

void MovingSaw::OnFirstEnable() {
    eng::TweenSequence seq = eng::tween::Sequence();
    seq.AppendInterval(restTime);
    seq.Append(
        eng::tween::LocalMoveY(transform(), -distance, slideTime).SetRelative().SetEase(eng::Ease::Linear));
    seq.AppendInterval(restTime);
    // Yoyo reverses every other pass, so the relative slide returns instead of drifting further.
    if (loop) seq.SetLoops(-1, eng::LoopType::Yoyo);
    if (delay > 0.0f) seq.SetDelay(delay);
}
