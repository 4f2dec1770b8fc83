// CoinParticlesPool: fills the scene's object pool with copies of the game controller's coin
// pick-up burst when "Main" starts, before any coin can be touched. The pool is as large as the
// busiest level has coins (within the two bounds), so that no burst is taken over while it still
// plays, whatever the order in which the coins are picked up.
#pragma once

#include "core/Engine.h"

class GameController;

class CoinParticlesPool : public eng::Component {
  public:
    /// Copies made at least (levels with few or no coins still get bursts from code).
    int minPoolSize = 4;
    /// Copies made at most.
    int maxPoolSize = 64;

    /// Runs after every OnCreate of the load, so the controller and the pool are found.
    void OnFirstEnable() override;

    /// The number of copies for the level being played: the coins its template holds, clamped
    /// to [minPoolSize, maxPoolSize].
    int PoolSizeFor(const GameController& controller) const;
};
