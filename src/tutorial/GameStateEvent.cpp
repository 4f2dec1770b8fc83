/*
 * Polls the controller's state in every Update and fires on the first match; a state entered and
 * left between two Updates goes unnoticed.
 */
#include "tutorial/GameStateEvent.h"

#include "game/GameController.h"
#include "util/Need.h"

void GameStateEvent::OnFirstEnable() {
    gameController_ = &util::Need(GameController::instance(), "GameController");
}

void GameStateEvent::Update(float) {
    const GameController* gc = gameController_.get();
    if (raised_ || !gc || gc->gameState != state) return;
    raised_ = true;
    onState.Invoke();
}
