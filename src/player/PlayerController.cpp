#include "player/PlayerController.h"

#include <cmath>
#include <limits>

#include "camera/CameraController.h"
#include "camera/CameraShake.h"
#include "game/Settings.h"
#include "collectibles/EffectController.h"
#include "game/GameController.h"
#include "game/GameFeedback.h"
#include "game/TurnController.h"
#include "input/InputController.h"
#include "motion/Animator.h"
#include "physics/Collider.h"
#include "physics/Collision.h"
#include "physics/Physics.h"
#include "physics/Rigidbody.h"
#include "util/Need.h"
#include "player/Stickable.h"
#include "vcam/ImpulseSource.h"

using eng::Quat;
using eng::Transform;
using eng::Vec3;
using util::Need;

namespace {

/// The resting distance of the body from a connector point, along the point's right axis.
constexpr float kConnectorOffset = 1.3f;
/// The search sphere sits this far behind the magnet, with this radius.
constexpr float kSearchBack = 2.0f;
constexpr float kSearchRadius = 2.0f;
/// Pull strength: the velocity change per step is kPull / distance towards the piece.
constexpr float kPull = 2.5f;
/// How far below the lowest piece the ragdoll may drop before the attempt counts as lost.
constexpr float kFallBelowCourse = 6.0f;

/// Adds dt to a float field through an exact double sum; a value written to the field from
/// outside since the last step is taken over.
void Accumulate(float& field, double& exact, float dt) {
    if (static_cast<float>(exact) != field) exact = field;
    exact += static_cast<double>(dt);
    field = static_cast<float>(exact);
}

void Reset(float& field, double& exact) {
    field = 0.0f;
    exact = 0.0;
}

}  // namespace

void PlayerController::OnFirstEnable() {
    playerState = PLAYER_STATE::IDLE;
    GameController& gc = Need(GameController::instance(), "GameController");
    gameController = &gc;
    effectController = gc.GetComponent<EffectController>();
    cameraController = gc.GetComponent<CameraController>();
    CameraController& cams = Need(cameraController.get(), "CameraController");
    if (cams.cams.empty()) throw eng::MissingReference("CameraController has no virtual camera");
    cameraShake = Need(cams.cams.front().get(), "first virtual camera").GetComponent<CameraShake>();
    rb = GetComponent<eng::Rigidbody>();
    animator = GetComponent<eng::Animator>();
    Need(InputController::instance(), "InputController")
        .pointerDown.Add(this, &PlayerController::OnPointerDown);
    float lowest = std::numeric_limits<float>::infinity();
    for (Stickable* piece : eng::FindObjectsOfType<Stickable>())
        lowest = std::min(lowest, piece->transform().position().y);
    if (std::isfinite(lowest)) courseFloor = lowest - kFallBelowCourse;
}

bool PlayerController::AttemptIsLost() {
    const GAME_STATE s = gameController->gameState;
    if (s != GAME_STATE::LEVEL_PLAYING && s != GAME_STATE::LEVEL_START) return false;
    // Below the course no pull reaches a piece: in flight, carried down on a piece, or dropped
    // before the first tap.
    if (transform().position().y < courseFloor) return true;
    // Holding nothing without a tap (knocked loose, never caught) starts the flight clock too.
    if (s == GAME_STATE::LEVEL_PLAYING && !activeMagnet && !timerActive) {
        Reset(timeCounter, timeExact_);
        timerActive = true;
    }
    return false;
}

bool PlayerController::LevelHasFailed() const {
    GAME_STATE s = gameController->gameState;
    return s == GAME_STATE::LEVEL_FAIL || s == GAME_STATE::LEVEL_FAILED_PANEL;
}

Transform& PlayerController::RagdollRoot() const {
    return Need(transform().parent(), "parent of the player (the ragdoll root)");
}

void PlayerController::PhysicsStep(float dt) {
    if (LevelHasFailed()) return;
    if (AttemptIsLost()) {
        Kill();
        gameController->OnLevelFailed();
        return;
    }

    if (timerActive) {
        Accumulate(timeCounter, timeExact_, dt);
        if (timeCounter >= timeLimit) {
            Kill();
            gameController->OnLevelFailed();
        }
    }

    if (aligning) {
        Accumulate(alignDeltaTime, alignExact_, dt);
        Align();
        return;
    }

    // Hanging on a moving piece, the body is carried by the scene graph, and so are its limbs;
    // taken over as a jump, that carry implies no velocity that would drag the limbs twice.
    if (rb->isKinematic) MoveBodyTo(transform().position(), transform().rotation());

    // The magnet on the side the body moves towards leads: moving against the right axis (or
    // not along it at all) the right magnet looks for red pieces, moving along it the left
    // magnet looks for blue ones.
    eng::Rigidbody& body = *rb;
    const Vec3 v = body.velocity();
    const Vec3 r = transform().right();
    const Vec3 p = glm::dot(v, r) * r;
    mainDotright = glm::dot(p, r);
    mainDotleft = glm::dot(p, -r);
    Transform* magnet = nullptr;
    int layer = -1;
    if (mainDotright <= 0.0f) {
        magnet = magnetRight.get();
        layer = eng::layers::NameToLayer("StickableRed");
    } else if (mainDotleft < 0.0f) {
        magnet = magnetLeft.get();
        layer = eng::layers::NameToLayer("StickableBlue");
    } else {
        return;  // a velocity that is not a number
    }
    Transform& m = Need(magnet, mainDotright <= 0.0f ? "magnetRight" : "magnetLeft");

    const Vec3 centre = m.position() - kSearchBack * m.forward();
    const uint32_t mask = layer >= 0 ? (1u << layer) : 0u;
    if (eng::physics::OverlapSphere(centre, kSearchRadius, found_, mask) == 0) return;
    Transform* nearest = FindNearestObj(m, found_);
    found_.clear();  // no collider pointers kept past the step

    const Vec3 d = nearest->position() - body.position();
    const float d2 = glm::dot(d, d);
    // On the piece's origin itself there is no direction to pull in (and no finite pull).
    if (!(d2 > 0.0f)) return;
    body.AddForce(kPull * d / d2, eng::ForceMode::VelocityChange);
}

void PlayerController::Align() {
    const bool right = activeMagnet && activeMagnet == magnetRight.get();
    const bool left = activeMagnet && !right && activeMagnet == magnetLeft.get();
    if (right || left) {
        Transform& connector = Need(targetConnector.get(), "targetConnector");
        Quat target = connector.rotation();
        // The left magnet sits on the other side of the body: turn half way about world forward.
        if (left) target = eng::math::AngleAxis(-180.0f, Vec3(0, 0, 1)) * target;
        const Vec3 goal = connector.position() + kConnectorOffset * connector.right();
        Transform& self = transform();
        // Each step closes the remaining gap by the elapsed time, so the motion starts gently
        // and the factor reaches 1 when one second has passed: then it lands on the target.
        const float t = eng::math::Clamp01(alignDeltaTime);
        if (t >= 1.0f) {
            MoveBodyTo(goal, target);
        } else {
            MoveBodyTo(eng::math::Lerp(self.position(), goal, t),
                       eng::math::Slerp(self.rotation(), target, t));
        }
    }
    if (alignDeltaTime >= 1.0f) {
        Reset(alignDeltaTime, alignExact_);
        aligning = false;
    }
}

void PlayerController::MoveBodyTo(const Vec3& position, const Quat& rotation) {
    Transform& self = transform();
    Transform& root = RagdollRoot();
    // The limbs hang on joints from a body that is moved, not simulated: carried along with it
    // they stay on their joints instead of trailing behind a body that jumps ahead each step.
    const Quat turn = rotation * glm::inverse(self.rotation());
    const Vec3 pivot = self.position();
    root.SetPositionAndRotation(position + turn * (root.position() - pivot),
                                glm::normalize(turn * root.rotation()));
    // The body jumps there with no velocity, like its limbs: a velocity implied by the move
    // would drag the limbs a second time through their joints.
    self.SetPositionAndRotation(position, rotation);  // exact, whatever the carry rounded
    rb->SetPosition(position);
    rb->SetRotation(rotation);
}

void PlayerController::OnPointerDown(eng::Vec2 position) {
    (void)position;
    if (!activeMagnet || gameController->gameState != GAME_STATE::LEVEL_PLAYING) return;
    // With turns kept, a tap belongs to the player whose turn it is.
    if (const TurnController* turns = TurnController::Find(); turns && !turns->IsTurnOf(this)) return;
    RagdollRoot().SetParent(nullptr, true);
    eng::Rigidbody& body = *rb;
    body.SetKinematic(false);
    // While kinematic the body was carried by its piece and moved by the alignment; the
    // simulation derived a velocity from that, which must not add to the launch.
    body.SetVelocity(Vec3(0.0f));
    body.SetAngularVelocity(Vec3(0.0f));
    Reset(alignDeltaTime, alignExact_);
    aligning = false;
    const Vec3 push = force * transform().right();
    if (activeMagnet == magnetRight.get()) {
        body.AddForce(push, eng::ForceMode::Impulse);
    } else if (activeMagnet == magnetLeft.get()) {
        body.AddForce(-push, eng::ForceMode::Impulse);
    }
    // Hanging on the finish there is no piece to step off.
    if (Stickable* piece = currStickable.get()) piece->SwitchLayer();
    Reset(timeCounter, timeExact_);
    activeMagnet.reset();
    timerActive = true;
    if (GameFeedback* feedback = gameController->GetComponent<GameFeedback>()) feedback->Launched();
}

void PlayerController::OnCollision(const eng::Collision& collision) {
    if (LevelHasFailed()) return;
    eng::GameObject& hit = *collision.gameObject;
    if (hit.layer() == eng::layers::kDefault) return;

    const std::string& tag = collision.GetContact(0).thisCollider->gameObject().tag();
    const int layer = hit.layer();
    const bool right = tag == "MagnetRight";
    Transform* finishMagnet = right ? magnetRight.get() : magnetLeft.get();

    if (right && layer == eng::layers::NameToLayer("StickableRed")) {
        Stick(collision, Need(magnetRight.get(), "magnetRight"));
    } else if (tag == "MagnetLeft" && layer == eng::layers::NameToLayer("StickableBlue")) {
        Stick(collision, Need(magnetLeft.get(), "magnetLeft"));
    } else if (layer == eng::layers::NameToLayer("Finish")) {
        Finish(collision, Need(finishMagnet, right ? "magnetRight" : "magnetLeft"));
    } else if (layer == eng::layers::NameToLayer("StickableRed") ||
               layer == eng::layers::NameToLayer("StickableBlue")) {
        // A piece that does not hold: the wrong magnet, or the body itself, knocked on it.
        if (GameFeedback* feedback = gameController->GetComponent<GameFeedback>()) feedback->Bumped();
    }
    eng::vcam::ImpulseSource& impulse = Need(GetComponent<eng::vcam::ImpulseSource>(), "ImpulseSource");
    if (!settings::ReducedMotion()) impulse.GenerateImpulse();
}

void PlayerController::SetTargetConnector(const eng::Collision& collision, Transform& magnet) {
    Transform& connectors =
        Need(collision.transform->Find("Connectors"), "child \"Connectors\" of the piece");
    targetConnector = FindNearestConnector(magnet, connectors);
}

void PlayerController::Stick(const eng::Collision& collision, Transform& magnet) {
    Stickable* piece = collision.collider->GetComponent<Stickable>();
    rb->SetKinematic(true);
    // The ragdoll rides along with the piece from now on.
    RagdollRoot().SetParent(collision.transform, true);
    aligning = true;
    SetTargetConnector(collision, magnet);
    activeMagnet = &magnet;
    currStickable = piece;
    Stickable& s = Need(piece, "Stickable on the touched piece");
    s.SwitchLayer();
    s.React();
    timerActive = false;
    s.Stuck();
    if (GameFeedback* feedback = gameController->GetComponent<GameFeedback>()) feedback->Stuck();
}

void PlayerController::Finish(const eng::Collision& collision, Transform& magnet) {
    rb->SetKinematic(true);
    aligning = true;
    SetTargetConnector(collision, magnet);
    activeMagnet = &magnet;
    timerActive = false;
    gameController->OnLevelEnd();
}

void PlayerController::Kill() {
    Transform& root = RagdollRoot();
    for (Transform* part : root.children())
        if (auto* body = part->gameObject().GetComponent<eng::Rigidbody>())
            body->SetKinematic(true);
    GameController& gc = Need(GameController::instance(), "GameController");
    Need(gc.GetComponent<EffectController>(), "EffectController")
        .InstantiateDeathParticles(transform().position());
    if (GameFeedback* feedback = gc.GetComponent<GameFeedback>()) feedback->Died();
    root.gameObject().SetActive(false);
}

Transform* PlayerController::FindNearestObj(const Transform& target,
                                            const std::vector<eng::Collider*>& colliders) {
    if (colliders.empty()) return nullptr;
    const Vec3 from = target.position();
    Transform* best = &colliders.front()->transform();
    float bestD2 = std::numeric_limits<float>::infinity();
    for (eng::Collider* c : colliders) {
        const Vec3 d = c->transform().position() - from;
        const float d2 = glm::dot(d, d);
        if (d2 < bestD2) {
            bestD2 = d2;
            best = &c->transform();
        }
    }
    return best;
}

Transform* PlayerController::FindNearestConnector(const Transform& target,
                                                  const Transform& collectors) {
    if (collectors.childCount() == 0) return nullptr;
    const Vec3 from = target.position();
    Transform* best = collectors.GetChild(0);
    float bestD2 = std::numeric_limits<float>::infinity();
    for (Transform* child : collectors.children()) {
        const Vec3 d = child->position() - from;
        const float d2 = glm::dot(d, d);
        if (d2 < bestD2) {
            bestD2 = d2;
            best = child;
        }
    }
    return best;
}
