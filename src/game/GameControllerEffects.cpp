// The level's effects made while it loads: the finish's confetti, the gems' flying points, the
// one-shot bursts and splashes (EffectController) and the cleared panel's coin spread. Firing
// any of them in play then takes a ready copy and makes no object.
#include <algorithm>
#include <vector>

#include "collectibles/Collectible.h"
#include "collectibles/CoinCollector.h"
#include "collectibles/EffectController.h"
#include "game/GameController.h"
#include "render/Camera.h"
#include "ui/Canvas.h"
#include "ui/Text.h"
#include "util/Need.h"

using util::Need;

void GameController::PrepareEffects(const eng::GameObject& level) {
    if (EffectController* effects = GetComponent<EffectController>()) effects->Prepare(level);

    // The confetti flies in front of the camera, under it: made there, so that firing it moves
    // nothing between parents. Two: the finish fires it, and a bonus step fires it again while
    // the first still flies.
    if (const eng::GameObject* prefab = endParticles.get()) {
        eng::Camera* camera = eng::Camera::main();
        confetti_.Prepare(*prefab, camera ? &camera->transform() : nullptr, 2);
    }

    // A "+N" for every gem that has a value, as many as can be on the way at once.
    if (const eng::ui::Text* prefab = floatingPointPrefab.get()) {
        std::vector<Collectible*> gems;
        level.GetComponentsInChildren(gems, true);
        int valued = 0;
        for (const Collectible* gem : gems)
            if (gem->value > 0) ++valued;
        eng::ui::Canvas* onCanvas = canvas.get();
        floatingPoints_.Prepare(prefab->gameObject(), onCanvas ? &onCanvas->transform() : nullptr,
                                std::min(valued, EffectController::kMaxPrepared));
    }

    if (eng::GameObject* panel = levelClearedPanel.get())
        if (CoinCollector* collector = panel->GetComponentInChildren<CoinCollector>(true))
            collector->Prepare();
}
