// A game controller's level list must build every level: not empty, no missing entry, and each
// entry with its colour set and a template holding "Ragdoll/Head" for the camera.
#include "app/ContentRules.h"

#include <fmt/format.h>

#include "content/Content.h"
#include "collectibles/CoinParticlesPool.h"
#include "game/GameController.h"

namespace app {

namespace {

std::vector<std::string> LevelListProblems(const std::vector<eng::GameObject*>& roots) {
    std::vector<std::string> problems;
    for (eng::GameObject* root : roots) {
        if (!root) continue;
        for (GameController* gc : root->GetComponentsInChildren<GameController>(true)) {
            const std::string where =
                fmt::format("GameController on '{}': levelData", gc->gameObject().Path());
            if (gc->levelData.empty()) problems.push_back(where + " is empty: there is no level to play");
            for (size_t i = 0; i < gc->levelData.size(); ++i) {
                const eng::LevelData* level = gc->levelData[i];
                if (!level) {
                    problems.push_back(fmt::format("{}/{} is null", where, i));
                    continue;
                }
                if (!level->colorSet)
                    problems.push_back(fmt::format("{}/{} has no colorSet", where, i));
                const eng::GameObject* prefab = level->levelPrefab.get();
                if (!prefab) {
                    problems.push_back(fmt::format("{}/{} has no levelPrefab", where, i));
                    continue;
                }
                if (std::string problem = LevelTemplateProblem(*prefab); !problem.empty())
                    problems.push_back(fmt::format("{}/{}: the levelPrefab '{}' {}", where, i,
                                                   level->levelPrefab.path(), problem));
            }
        }
    }
    return problems;
}

// Pool sizes come from the file: the game refuses a pool a scene could not hold, so must the
// check.
std::vector<std::string> PoolSizeProblems(const std::vector<eng::GameObject*>& roots) {
    std::vector<std::string> problems;
    const int64_t most = eng::Engine::Current().budgets().objectsPerScene;
    for (eng::GameObject* root : roots) {
        if (!root) continue;
        for (CoinParticlesPool* pool : root->GetComponentsInChildren<CoinParticlesPool>(true))
            for (auto [name, size] : {std::pair<const char*, int>{"minPoolSize", pool->minPoolSize},
                                      {"maxPoolSize", pool->maxPoolSize}})
                if (size > most)
                    problems.push_back(fmt::format(
                        "CoinParticlesPool on '{}': {} {} is more copies than a scene may hold; {}",
                        pool->gameObject().Path(), name, eng::Thousands(size),
                        eng::BudgetLimit("objectsPerScene", most)));
    }
    return problems;
}

}  // namespace

std::string LevelTemplateProblem(const eng::GameObject& levelRoot) {
    const eng::Transform* ragdoll = levelRoot.transform().Find("Ragdoll");
    if (!ragdoll || !ragdoll->Find("Head")) return "has no child Ragdoll/Head for the camera";
    return {};
}

void RegisterContentRules() {
    eng::content::AddSceneRule("level list", LevelListProblems);
    eng::content::AddSceneRule("pool sizes", PoolSizeProblems);
    // The game opens Boot, which opens Main: both must be there.
    eng::content::RequireScene("Boot");
    eng::content::RequireScene("Main");
}

}  // namespace app
