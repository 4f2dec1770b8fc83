#include "collectibles/BonusLauncher.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "collectibles/BonusFeedback.h"
#include "collectibles/BonusSection.h"
#include "collectibles/Coin.h"
#include "collectibles/Multiplier.h"
#include "game/GameController.h"
#include "physics/Collider.h"
#include "physics/Physics.h"
#include "physics/Rigidbody.h"
#include "player/PlayerController.h"
#include "ui/Text3D.h"
#include "core/Log.h"
#include <fmt/format.h>
#include "util/Need.h"

using util::Need;

namespace {

PlayerController* Player() {
    auto found = eng::FindObjectsOfType<PlayerController>();
    return found.empty() ? nullptr : found.front();
}

}  // namespace

namespace {

/// How far above the step's top the lowest part of the ragdoll is aimed.
constexpr float kLandingClearance = 0.05f;
/// Seconds the flight takes to come back to the step's depth.
constexpr float kDepthReturn = 0.3f;
/// How far the ragdoll's parts reach from its body in the course's plane.
constexpr float kRagdollReach = 1.0f;

}  // namespace

int BonusLauncher::StepIndexFor(int m) const {
    const BonusSection& section = Need(staircase.get(), "staircase");
    const int steps = std::max(1, section.transform().childCount() > 0
                                      ? static_cast<int>(section.transform().childCount())
                                      : section.numSteps);
    return std::clamp(m - 1, 0, steps - 1);
}

int BonusLauncher::MultiplierForCoins(int coins) const {
    const int per = std::max(1, coinsPerStep);
    const int64_t m = 1 + static_cast<int64_t>(std::max(0, coins)) / per;
    return static_cast<int>(std::min<int64_t>(m, std::numeric_limits<int>::max()));
}

void BonusLauncher::Update(float dt) {
    (void)dt;
    if (armed_) return;
    GameController* gc = GameController::instance();
    if (!gc || gc->gameState != GAME_STATE::LEVEL_BONUS) return;
    armed_ = true;
    finishTime_ = eng::time::Time();
    StartRoutine(Launch());
}

eng::Routine BonusLauncher::Launch() {
    co_await eng::Wait(delay);
    GameController& gc = Need(GameController::instance(), "GameController");
    // The finish may have been left for a failure meanwhile; a flight would make no sense then.
    if (gc.gameState != GAME_STATE::LEVEL_BONUS) co_return;
    PlayerController& player = Need(Player(), "PlayerController");
    flown_ = &player;
    // Coins still flying to the counter were picked up all the same.
    int coins = gc.currLevelCoins;
    for (Coin* coin : eng::FindObjectsOfType<Coin>())
        if (coin->move) ++coins;
    multiplier = MultiplierForCoins(coins);
    // The ragdoll is flung, not steered: no more magnets, alignment or flight limit.
    player.aligning = false;
    player.timerActive = false;
    player.SetEnabled(false);
    // The body hangs inside the finish's volume; the finish has done its part and lets go.
    const int finishLayer = eng::layers::NameToLayer("Finish");
    finishSolid_ = {};
    for (eng::Collider* c : eng::FindObjectsOfType<eng::Collider>())
        if (c->gameObject().layer() == finishLayer) {
            if (!c->isTrigger) finishSolid_.Add(Util::ColliderBounds(*c));
            c->SetEnabled(false);
        }
    launched = true;
    Aim();
    ShowMultiplier();
    bonus::PlaySound(launchSound, 0.6f);
}

void BonusLauncher::Aim() {
    PlayerController* player = flown_.get();
    if (!player) return;  // the ragdoll is gone (caught below the course)
    BonusSection& section = Need(staircase.get(), "staircase");
    eng::Transform& step = Need(section.transform().GetChild(StepIndexFor(multiplier)),
                                "a step of the staircase");
    eng::Rigidbody& body = Need(player->rb.get(), "the player's Rigidbody");
    body.SetKinematic(false);
    // The ragdoll's centre of mass flies the arc: the parts pull on each other through their
    // joints, so only their common centre follows gravity alone.
    eng::Transform& root = Need(player->transform().parent(), "the ragdoll root");
    std::vector<eng::Rigidbody*> parts;
    eng::Vec3 weighted(0.0f);
    float mass = 0.0f;
    for (eng::Transform* part : root.children())
        if (auto* rb = part->gameObject().GetComponent<eng::Rigidbody>(); rb && !rb->isKinematic) {
            parts.push_back(rb);
            weighted += rb->mass * rb->position();
            mass += rb->mass;
        }
    const eng::Vec3 from = mass > 0.0f ? weighted / mass : body.position();
    // The parts fly together and keep their pose: whatever hangs lowest (a magnet, when the
    // ragdoll left the finish on its side) must come down on the step's top, not on its edge.
    float lowest = from.y;
    for (eng::Rigidbody* rb : parts)
        if (const Util::Bounds b = Util::SolidBounds(rb->gameObject()); !b.empty)
            lowest = std::min(lowest, b.min.y);
    const float aimHeight = std::max(landingHeight, from.y - lowest + kLandingClearance);
    const eng::Vec3 target = step.position() + aimHeight * eng::Vec3(0, 1, 0);
    // An arc that peaks arcHeight above the aim point and drops onto it: the ragdoll comes down
    // on the step's top instead of running into the riser of the next one.
    const float g = std::max(0.1f, -eng::physics::Gravity().y);
    const float peak = std::max(target.y + std::max(arcHeight, 0.1f), from.y + 0.05f);
    const float up = std::sqrt(2.0f * g * (peak - from.y));
    const float seconds = up / g + std::sqrt(2.0f * (peak - target.y) / g);
    eng::Vec3 v = (target - from) / seconds;
    v.y = up;
    // The flight keeps to the depth the ragdoll left the finish at until it is clear of it
    // (it may have settled in front of it), then moves to the step's depth (SteerDepth).
    v.z = 0.0f;
    parts_.clear();
    for (eng::Rigidbody* rb : parts) {
        rb->SetVelocity(v);
        rb->SetAngularVelocity(eng::Vec3(0.0f));
        parts_.emplace_back(rb);
    }
    landingTime_ = eng::time::Time() + static_cast<double>(seconds);
    depthTo_ = target.z;
    if (!steering_ && std::fabs(body.position().z - target.z) > 1e-3f) {
        steering_ = true;
        returning_ = false;
        body.constraints &= ~eng::RigidbodyConstraints::FreezePositionZ;
    }
    // The game controller shows the cleared panel 2 s after the finish; a bonus landing later
    // than that is ignored, which a level designer wants to know.
    const double landing = eng::time::Time() + static_cast<double>(seconds) - finishTime_;
    if (landing > 1.95 && !warned_) {
        warned_ = true;
        eng::log::Warning(fmt::format(
            "BonusLauncher on '{}': the flight to step x{} lands {:.2f} s after the finish, after "
            "the cleared panel (2 s): bring the staircase closer to the finish or lower arcHeight",
            gameObject().Path(), StepIndexFor(multiplier) + 1, landing));
    }
}


void BonusLauncher::PhysicsStep(float dt) {
    (void)dt;
    if (steering_) SteerDepth(dt);
}

void BonusLauncher::SteerDepth(float dt) {
    PlayerController* player = flown_.get();
    eng::Rigidbody* body = player ? player->rb.get() : nullptr;
    if (!body) {
        steering_ = false;
        return;
    }
    const double now = eng::time::Time();
    const eng::Vec3 at = body->position();
    if (!returning_) {
        const Util::Bounds around = finishSolid_.Expanded(kRagdollReach);
        const bool clear = finishSolid_.empty || at.x < around.min.x || at.x > around.max.x ||
                           at.y < around.min.y || at.y > around.max.y;
        if (clear || landingTime_ - now <= kDepthReturn || landed_) {
            returning_ = true;
            depthSpeed_ = (depthTo_ - at.z) / kDepthReturn;
            returnEnd_ = now + kDepthReturn;
        }
    }
    float vz = 0.0f;
    if (returning_) {
        if (now + 0.5 * dt >= returnEnd_) {
            // There: the flight is in the course's plane again.
            steering_ = false;
            body->constraints |= eng::RigidbodyConstraints::FreezePositionZ;
        } else {
            vz = depthSpeed_;
        }
    }
    for (const eng::Ref<eng::Rigidbody>& part : parts_)
        if (eng::Rigidbody* rb = part.get()) {
            eng::Vec3 v = rb->velocity();
            v.z = vz;
            rb->SetVelocity(v);
        }
}

void BonusLauncher::Landed() {
    if (!launched || landed_) return;
    landed_ = true;
    // What is left of the throw's sideways speed would carry the ragdoll over the step's edge:
    // it drops onto the step it reached and stays.
    for (const eng::Ref<eng::Rigidbody>& part : parts_)
        if (eng::Rigidbody* rb = part.get()) {
            const eng::Vec3 v = rb->velocity();
            rb->SetVelocity(eng::Vec3(0.0f, std::min(v.y, 0.0f), v.z));
            rb->SetAngularVelocity(eng::Vec3(0.0f));
        }
}

void BonusLauncher::PassGate(const Multiplier& gate) {
    if (!launched) return;
    multiplier = std::max(0, gate.CalcValue(multiplier));
    Aim();
    ShowMultiplier();
}

void BonusLauncher::ShowMultiplier() {
    eng::ui::Text3D* text = multiplierText.get();
    if (!text) return;
    text->gameObject().SetActive(true);
    text->SetText("x" + std::to_string(StepIndexFor(multiplier) + 1));
    bonus::Pulse(text->transform(), 1.4f, 0.3f);
}

void BonusLauncher::LateUpdate(float dt) {
    (void)dt;
    if (!launched) return;
    eng::ui::Text3D* text = multiplierText.get();
    PlayerController* player = flown_.get();
    if (!text || !player) return;
    text->transform().SetPosition(player->transform().position() + textOffset);
}
