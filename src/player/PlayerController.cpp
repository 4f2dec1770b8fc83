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
#include "render/Camera.h"
#include "util/Bounds.h"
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
/// A flight that drops this far below its top, this fast (units per second), is a fall: it is
/// heard. No hop of a shipped level comes down faster than 3 units per second.
constexpr float kFallDrop = 1.5f;
constexpr float kFallSpeed = 4.0f;
/// The alignment around the finish, in seconds from the arrival: out in front of it until the
/// first, across to the resting place from the second to the third, back in by the fourth.
/// Quick, like a hop onto the finish: done before a bonus finale flings the ragdoll on (0.2 s),
/// so the flight starts from the finish, as designed.
constexpr float kDetourOutEnd = 0.05f;
constexpr float kDetourAcrossStart = 0.02f;
constexpr float kDetourAcrossEnd = 0.15f;
constexpr float kDetourInEnd = 0.19f;
/// How far every part of the ragdoll reaches from the course's plane (the head's radius, with
/// room to spare): the detour clears the finish's front by this much.
constexpr float kRagdollDepth = 0.55f;

/// 0 before `from`, 1 after `to`, smooth in between.
float Smooth(float from, float to, float x) {
    const float u = eng::math::Clamp01((x - from) / (to - from));
    return u * u * (3.0f - 2.0f * u);
}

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
        flightTop_ = transform().position().y;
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

    // At rest on the finish nothing carries the body or pulls it any more; taking its pose over
    // again each step would only let rounding creep in.
    if (gameController->LevelFinished()) return;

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
    if (timerActive) WatchForFall();
    // Room for a crowded spot (pieces, saws and the other ragdoll within reach) made once, not
    // grown in the middle of play.
    if (found_.capacity() < 64) found_.reserve(64);
    if (eng::physics::OverlapSphere(centre, kSearchRadius, found_, mask) == 0) return;
    Transform* nearest = FindNearestObj(m, found_);
    found_.clear();  // no collider pointers kept past the step

    const Vec3 d = nearest->position() - body.position();
    const float d2 = glm::dot(d, d);
    // On the piece's origin itself there is no direction to pull in (and no finite pull).
    if (!(d2 > 0.0f)) return;
    body.AddForce(kPull * d / d2, eng::ForceMode::VelocityChange);
}

void PlayerController::WatchForFall() {
    const Vec3 at = rb->position();
    flightTop_ = std::max(flightTop_, at.y);
    if (rb->velocity().y > -kFallSpeed || at.y > flightTop_ - kFallDrop) return;
    if (GameFeedback* feedback = gameController->GetComponent<GameFeedback>()) feedback->Fell();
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
        } else if (detour_) {
            Vec3 position;
            Quat rotation;
            DetourPose(t, goal, target, position, rotation);
            MoveBodyTo(position, rotation);
        } else {
            MoveBodyTo(eng::math::Lerp(self.position(), goal, t),
                       eng::math::Slerp(self.rotation(), target, t));
        }
    }
    if (alignDeltaTime >= 1.0f) {
        Reset(alignDeltaTime, alignExact_);
        aligning = false;
        detour_ = false;
    }
}

void PlayerController::DetourPose(float t, const Vec3& goal, const Quat& target, Vec3& position,
                                  Quat& rotation) const {
    // Out in front of the finish first, then across to the resting place while turning, then
    // back in onto it: no part of the ragdoll passes through the finish on the way.
    const float out = Smooth(0.0f, kDetourOutEnd, t);
    const float across = Smooth(kDetourAcrossStart, kDetourAcrossEnd, t);
    const float in = 1.0f - Smooth(kDetourAcrossEnd, kDetourInEnd, t);
    position = eng::math::Lerp(detourFrom_, goal, across) + std::min(out, in) * detourOut_;
    rotation = eng::math::Slerp(detourFromRotation_, target, across);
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
    // Caught a moment ago and still on its way to the connector, the body would leave askew
    // from wherever it is (rapid taps in flight sent it straight back to the piece it came
    // from): the alignment is finished at once, and the launch goes the way the piece sends it.
    if (aligning) {
        alignDeltaTime = 1.0f;
        alignExact_ = 1.0;
        Align();
    }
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
    flightTop_ = transform().position().y;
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
    // A piece made of several solids (the finish's block beside its gate) keeps its connectors
    // on the piece itself, above the part that was touched.
    Transform* connectors = nullptr;
    for (Transform* t = collision.transform; t && !connectors; t = t->parent())
        connectors = t->Find("Connectors");
    targetConnector = FindNearestConnector(magnet, Need(connectors, "child \"Connectors\" of the piece"));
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
    // The contact is seen a step after the body went in: it is set back onto the surface it
    // touched, so the finish is reached at its face, not inside it.
    const eng::ContactPoint* deepest = nullptr;
    for (const eng::ContactPoint& c : collision.contacts)
        if (!deepest || c.separation < deepest->separation) deepest = &c;
    if (deepest && deepest->separation < 0.0f)
        MoveBodyTo(transform().position() - deepest->separation * deepest->normal, transform().rotation());
    aligning = true;
    SetTargetConnector(collision, magnet);
    activeMagnet = &magnet;
    timerActive = false;
    PlanFinishDetour(collision);
    gameController->OnLevelEnd();
}

void PlayerController::PlanFinishDetour(const eng::Collision& collision) {
    detour_ = false;
    const Transform* connector = targetConnector.get();
    if (!connector) return;
    // Already on the open side of the resting surface (come from above): straight in.
    const Vec3 from = transform().position();
    if (glm::dot(from - connector->position(), connector->right()) >= kConnectorOffset - 0.05f) return;
    Transform* piece = collision.transform;
    while (piece && !piece->Find("Connectors")) piece = piece->parent();
    if (!piece) return;
    const Util::Bounds solid = Util::SolidBounds(piece->gameObject(), piece->gameObject().layer());
    if (solid.empty) return;
    // Out towards the camera: that side of the finish is the one in view.
    float side = -1.0f;
    if (const eng::Camera* camera = eng::Camera::main())
        side = camera->transform().position().z >= from.z ? 1.0f : -1.0f;
    const float face = side > 0.0f ? solid.max.z : solid.min.z;
    detourOut_ = Vec3(0.0f, 0.0f, face + side * kRagdollDepth - from.z);
    detourFrom_ = from;
    detourFromRotation_ = transform().rotation();
    detour_ = true;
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
