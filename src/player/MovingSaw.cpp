#include "player/MovingSaw.h"

#include "motion/Tween.h"

void MovingSaw::OnFirstEnable() {
    eng::TweenSequence seq = eng::tween::Sequence();
    seq.AppendInterval(2.0f);
    seq.Append(
        eng::tween::LocalMoveY(transform(), -kSlide, 3.0f).SetRelative().SetEase(eng::Ease::Linear));
    seq.AppendInterval(2.0f);
    if (loop) seq.SetLoops(-1, eng::LoopType::Yoyo);
}
