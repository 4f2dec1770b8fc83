/*
 * Queues a short pause and then one linear turn, without loops, so it ends.
 */
#include "player/Rotator180.h"

#include "motion/Tween.h"

void Rotator180::React() {
    eng::TweenSequence seq = eng::tween::Sequence();
    seq.AppendInterval(0.2f);
    seq.Append(eng::tween::LocalRotate(transform(), eng::Vec3(0, 0, rotation), duration)
                   .SetEase(eng::Ease::Linear));
}
