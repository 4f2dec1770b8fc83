#include "collectibles/CoinParticlesPool.h"

#include <algorithm>
#include <vector>

#include "collectibles/Coin.h"
#include "collectibles/ObjectPool.h"
#include "game/GameController.h"
#include "util/Need.h"

using util::Need;

int CoinParticlesPool::PoolSizeFor(const GameController& controller) const {
    // Every attempt loads "Main" afresh, pool and all: the level being played is the one to
    // size for (the others are not even loaded).
    int busiest = 0;
    std::vector<Coin*> coins;
    if (const eng::GameObject* prefab = controller.currLevelData.levelPrefab.get()) {
        prefab->GetComponentsInChildren(coins, true);
        busiest = static_cast<int>(coins.size());
    }
    return std::clamp(busiest, minPoolSize, std::max(minPoolSize, maxPoolSize));
}

void CoinParticlesPool::OnFirstEnable() {
    GameController& controller = Need(GameController::instance(), "GameController");
    eng::GameObject& burst = Need(controller.coinParticles.get(), "coinParticles");
    Need(ObjectPool::instance(), "ObjectPool").CreatePool(burst, PoolSizeFor(controller));
}
