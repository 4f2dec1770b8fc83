#include "collectibles/Gem.h"

#include "collectibles/EffectController.h"
#include "game/GameController.h"
#include "player/Need.h"

void Gem::OnFirstEnable() {
    effectController =
        player::Need(GameController::instance(), "GameController").GetComponent<EffectController>();
}

void Gem::OnTriggerEnter(eng::Collider& other) {
    (void)other;
}
