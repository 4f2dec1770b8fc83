#include "player/Rotator.h"

#include "motion/Tween.h"

void Rotator::Init() {
    // Incremental loops add the same turn again from where the last one ended, so the piece
    // keeps turning at one speed instead of snapping back.
    eng::TweenSequence seq = eng::tween::Sequence();
    seq.Append(eng::tween::LocalRotate(transform(), eng::Vec3(0, 0, rotation), duration)
                   .SetEase(eng::Ease::Linear));
    seq.SetLoops(-1, eng::LoopType::Incremental);
}
