// Raises a scene event once, in the first frame the game reaches a given state: how a level
// starts its texts pulsing when it loads, or locks them when the bonus phase begins.
#pragma once

#include "content/Event.h"
#include "core/Engine.h"
#include "game/GameState.h"

class GameController;

class GameStateEvent : public eng::Component {
public:
    /// The state that raises the event.
    GAME_STATE state = GAME_STATE::LEVEL_START;
    /// Called once, in the Update of the first frame in which the game is in `state`.
    eng::Event onState;

    void OnFirstEnable() override;
    void Update(float dt) override;

    /// The event has been raised.
    bool raised() const { return raised_; }

private:
    eng::Ref<GameController> gameController_;
    bool raised_ = false;
};
