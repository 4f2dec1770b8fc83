#include "player/Obstacle.h"

#include "collectibles/EffectController.h"
#include "game/GameController.h"
#include "game/GameFeedback.h"
#include "physics/Collision.h"
#include "util/Need.h"

using util::Need;

void Obstacle::OnCollision(const eng::Collision& collision) {
    eng::Transform& other = *collision.transform;
    if (!other.gameObject().CompareTag("Player")) return;
    GameController& gc = Need(GameController::instance(), "GameController");
    // After the finish nothing can take the win back (a flight past a saw, a fall).
    if (gc.LevelFinished()) return;
    Need(gc.GetComponent<EffectController>(), "EffectController")
        .InstantiateDeathParticles(other.position());
    if (GameFeedback* feedback = gc.GetComponent<GameFeedback>()) feedback->Died();
    Need(other.parent(), "parent of the player (the ragdoll root)").gameObject().SetActive(false);
    gc.OnLevelFailed();
}
