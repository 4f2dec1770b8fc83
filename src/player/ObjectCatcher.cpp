#include "player/ObjectCatcher.h"

#include "collectibles/EffectController.h"
#include "game/GameController.h"
#include "physics/Collider.h"
#include "physics/Rigidbody.h"
#include "player/PlayerController.h"

namespace {

/// The player whose body this collider belongs to (the body's box or a magnet), or nullptr.
PlayerController* PlayerOf(eng::Collider& collider) {
    eng::Rigidbody* body = collider.attachedRigidbody();
    return body ? body->GetComponent<PlayerController>() : nullptr;
}

}  // namespace

void ObjectCatcher::OnTriggerEnter(eng::Collider& other) {
    eng::GameObject& go = other.gameObject();
    if (go.CompareTag("Base") || go.CompareTag("Sphere")) return;
    if (PlayerController* player = PlayerOf(other)) {
        CatchPlayer(*player);
        return;
    }
    go.SetActive(false);
}

void ObjectCatcher::CatchPlayer(PlayerController& player) {
    // Switching off only the part that entered would leave the rest of the ragdoll hanging
    // in the air: the fall ends the player, whole, with a splash where it landed.
    GameController* gc = GameController::instance();
    if (!gc || !player.transform().parent()->gameObject().activeSelf()) return;
    // A level once won stays won: whatever the ragdoll does after the finish ends nothing.
    if (gc->LevelFinished()) return;
    const eng::Vec3 at = player.transform().position();
    if (auto* effects = gc->GetComponent<EffectController>())
        effects->InstantiateSplash(eng::Vec3(at.x, transform().position().y + splashHeight, at.z - 0.6f),
                                   eng::Vec3(0, 0, -1));
    player.Kill();
    gc->OnLevelFailed();
}
