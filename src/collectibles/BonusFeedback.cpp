/*
 * Stateless helpers that look up the game controller on each call, so they hold nothing that a
 * scene change could invalidate.
 */
#include "collectibles/BonusFeedback.h"

#include "audio/AudioSource.h"
#include "collectibles/EffectController.h"
#include "game/GameController.h"
#include "motion/Tween.h"
#include "util/Need.h"

namespace bonus {

void PlaySound(const eng::AudioClip* clip, float volumeScale) {
    if (!clip) return;
    GameController& gc = util::Need(GameController::instance(), "GameController");
    // An empty list is turned into null, so that it meets the same check as a source that is gone.
    eng::AudioSource* source = gc.audioSources.empty() ? nullptr : gc.audioSources.front().get();
    util::Need(source, "the game controller's first audio source").PlayOneShot(clip, volumeScale);
}

void Sparks(const eng::Vec3& position) {
    GameController& gc = util::Need(GameController::instance(), "GameController");
    util::Need(gc.GetComponent<EffectController>(), "EffectController").InstantiateSparkParticles(position);
}

void Pulse(eng::Transform& t, float factor, float seconds) {
    eng::tween::Kill(t, true);  // a pulse on a pulse starts from the resting size
    // Half the time goes each way: 0.3 s means 0.15 s up and 0.15 s back. The end size comes from
    // the current scale, hence the Kill first.
    eng::tween::LocalScale(t, t.localScale() * factor, seconds * 0.5f)
        .SetLoops(2, eng::LoopType::Yoyo);
}

}  // namespace bonus
