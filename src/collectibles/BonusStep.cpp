/*
 * Labels and tints one stair, and turns the ragdoll's touch into the level's bonus. OnCreate must
 * run before SetData, which writes to the material found there. A collision first reaches
 * BonusLauncher, which stops the flight; then, while the game is in LEVEL_BONUS, the step is
 * reported and plays its feedback.
 */
#include "collectibles/BonusStep.h"

#include <stdexcept>

#include "collectibles/BonusFeedback.h"
#include "collectibles/BonusLauncher.h"
#include "game/GameController.h"
#include "physics/Collision.h"
#include "render/MeshRenderer.h"
#include "ui/Text3D.h"

void BonusStep::OnCreate() {
    eng::Transform* step = transform().Find("Step");
    if (!step) throw std::runtime_error("missing child Step");
    eng::MeshRenderer* renderer = step->gameObject().GetComponent<eng::MeshRenderer>();
    if (!renderer) throw std::runtime_error("missing MeshRenderer on Step");
    material = &renderer->material();
}

void BonusStep::SetData(int newIndex, const eng::Color& color) {
    index = newIndex;
    if (!material) throw std::runtime_error("no step material");
    material->color = color;
    // Widened before adding 1, so the largest int cannot overflow; index 3 gives "x4".
    std::string label = "x" + std::to_string(static_cast<long long>(newIndex) + 1);
    textFront->SetText(label);
    textTop->SetText(label);
}

void BonusStep::OnCollision(const eng::Collision& collision) {
    if (!collision.gameObject || collision.gameObject->tag() != "Player") return;
    // Comes before the state check, so the launcher hears of the touch in any game state; Landed
    // ignores repeats.
    if (BonusLauncher* launcher = eng::FindObjectOfType<BonusLauncher>()) launcher->Landed();
    GameController* gc = GameController::instance();
    if (!gc || gc->gameState != GAME_STATE::LEVEL_BONUS) return;
    gc->OnLevelBonusCollected(*this);
    eng::Transform* step = transform().Find("Step");
    bonus::Pulse(step ? *step : transform(), 1.15f, 0.3f);
    bonus::Sparks(transform().position());
    bonus::PlaySound(landSound, 1.0f);
}
