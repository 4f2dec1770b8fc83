#include "collectibles/CoinParticlesPool.h"

#include <algorithm>
#include <vector>

#include "collectibles/Coin.h"
#include "collectibles/ObjectPool.h"
#include "game/GameController.h"
#include "util/Need.h"

using util::Need;

int CoinParticlesPool::PoolSizeFor(const GameController& controller) const {
    int busiest = 0;
    std::vector<Coin*> coins;
    for (const eng::LevelData* level : controller.levelData) {
        if (!level) continue;
        const eng::GameObject* prefab = level->levelPrefab.get();
        if (!prefab) continue;
        coins.clear();
        prefab->GetComponentsInChildren(coins, true);
        busiest = std::max(busiest, static_cast<int>(coins.size()));
    }
    return std::clamp(busiest, minPoolSize, std::max(minPoolSize, maxPoolSize));
}

void CoinParticlesPool::OnFirstEnable() {
    GameController& controller = Need(GameController::instance(), "GameController");
    eng::GameObject& burst = Need(controller.coinParticles.get(), "coinParticles");
    Need(ObjectPool::instance(), "ObjectPool").CreatePool(burst, PoolSizeFor(controller));
}
