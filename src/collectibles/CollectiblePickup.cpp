/*
 * Turns the first touch by a ragdoll part into a pick-up, with burst, points and sound all run
 * through the game controller so that they outlast the collectible, which is switched off last.
 */
#include "collectibles/CollectiblePickup.h"

#include <vector>

#include "audio/AudioSource.h"
#include "collectibles/Collectible.h"
#include "collectibles/EffectController.h"
#include "game/GameController.h"
#include "physics/Collider.h"
#include "player/PlayerController.h"
#include "util/Need.h"

using util::Need;

namespace {

/// A part of a ragdoll: below a root that holds a player's body (a level may have several).
bool IsRagdollPart(const eng::Collider& c) {
    static std::vector<PlayerController*> players;  // kept: a pick-up allocates nothing
    eng::Engine::Current().FindObjectsOfType(players);
    for (PlayerController* player : players) {
        const eng::Transform* root = player->transform().parent();
        if (!root) continue;
        // The climb starts at the collider's own transform, so a collider on the root itself
        // counts too.
        for (const eng::Transform* t = &c.transform(); t; t = t->parent())
            if (t == root) return true;
    }
    return false;
}

}  // namespace

void CollectiblePickup::OnTriggerEnter(eng::Collider& other) {
    if (picked || !IsRagdollPart(other)) return;
    // Set before the effects, so another limb's touch returns early instead of paying twice.
    picked = true;
    GameController& gc = Need(GameController::instance(), "GameController");
    const eng::Vec3 at = transform().position();
    Need(gc.GetComponent<EffectController>(), "EffectController").InstantiateCollectParticles(at);
    const Collectible* collectible = GetComponent<Collectible>();
    const int value = collectible ? collectible->value : 0;
    // Without a Collectible, or with a value of 0 or below, the item still bursts and sounds but
    // adds no points.
    if (value > 0) gc.InitFloatingPoint(at, value);
    eng::AudioSource* source = gc.audioSources.empty() ? nullptr : gc.audioSources.front().get();
    Need(source, "the game controller's first audio source").PlayOneShot(gc.coinSound, 1.0f);
    gameObject().SetActive(false);
}
