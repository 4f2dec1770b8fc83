// The runner's reactions to the world: the surface it touched, death on obstacles, and at the
// finish volume a dance for the first runner in and a sad face for every later one.
#include "game/GameController.h"
#include "game/RankController.h"
#include "motion/Animator.h"
#include "physics/Collider.h"
#include "physics/Collision.h"
#include "physics/Rigidbody.h"
#include "runners/NPCController.h"
#include "util/Need.h"

using util::Need;

namespace {
/// Frozen at the finish: position along world Z (the run on floors and on walls parallel to Z)
/// and every rotation.
constexpr int kFinishConstraints = eng::RigidbodyConstraints::FreezePositionZ |
                                   eng::RigidbodyConstraints::FreezeRotation;
}  // namespace

void NPCController::OnTriggerEnter(eng::Collider& other) {
    if (!other.gameObject().CompareTag("Finish") || state == NPC_STATE::DANCE) return;
    dampen = true;
    state = NPC_STATE::DANCE;
    Need(rb.get(), "Rigidbody").constraints = kFinishConstraints;
    RankController& ranks = Need(Need(gameController.get(), "GameController").GetComponent<RankController>(),
                                 "RankController beside the GameController");
    Need(animator.get(), "animator").SetTrigger(ranks.rank == -1 ? "dance" : "sad");
    ranks.rank += 1;
    finishRank = ranks.rank;
}

void NPCController::OnCollision(const eng::Collision& collision) {
    jumping = false;
    const eng::Collider& c = Need(collision.collider, "collider of the contact");
    const eng::GameObject& other = c.gameObject();
    const bool finish = other.CompareTag("Finish");
    if (finish || other.CompareTag("Surface")) currSurfaceIndex = SurfaceIndexOf(c);
    if (finish) state = NPC_STATE::FINISH;
    if (other.CompareTag("Obstacle")) {
        state = NPC_STATE::DEATH;
        eng::Animator& a = Need(animator.get(), "animator");
        a.applyRootMotion = true;
        a.SetTrigger("die");
        Need(rb.get(), "Rigidbody").SetKinematic(true);
    }
}
