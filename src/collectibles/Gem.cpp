/*
 * Caches the effect controller at first enable, which needs a GameController by then; the trigger
 * handler ignores its collider.
 */
#include "collectibles/Gem.h"

#include "collectibles/EffectController.h"
#include "game/GameController.h"
#include "util/Need.h"

void Gem::OnFirstEnable() {
    effectController =
        util::Need(GameController::instance(), "GameController").GetComponent<EffectController>();
}

void Gem::OnTriggerEnter(eng::Collider& other) {
    (void)other;
}
