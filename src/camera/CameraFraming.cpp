#include "camera/CameraFraming.h"

#include <algorithm>
#include <cmath>

#include "camera/CameraController.h"
#include "camera/CameraTypes.h"
#include "content/Reflect.h"
#include "camera/ScreenFraming.h"
#include "game/GameController.h"
#include "game/TurnController.h"
#include "hud/HudBand.h"
#include "player/PlayerController.h"
#include "player/Stickable.h"
#include "render/Camera.h"
#include "render/Screen.h"
#include "runners/NPCController.h"
#include "util/Course.h"
#include "vcam/FollowBody.h"

namespace {

/// Priorities of what is framed: what cannot all fit is let go from the last.
constexpr int kHead = 0, kNextPiece = 1, kRival = 2, kHeldPiece = 3;

/// Room for a large level from the start: framing every frame allocates nothing.
constexpr size_t kBoxes = 16, kParts = 64;

}  // namespace

void CameraFraming::OnCreate() {
    boxes_.reserve(kBoxes);
    rivals_.reserve(kBoxes);
    runners_.reserve(kBoxes);
    parts_.reserve(kParts);
    partEnds_.reserve(kBoxes);
    hidden_.reserve(kBoxes);
}

void CameraFraming::LookPast(float dt, bool racing) {
    const eng::Camera* camera = eng::Camera::main();
    float drift = 0.0f;
    eng::Transform* course = racing && camera && level_ ? level_->transform().Find("Course") : nullptr;
    if (course) {
        const eng::Vec3 eye = camera->transform().position();
        // Every rival's parts, one after another, and how much of each the course hides.
        parts_.clear();
        partEnds_.clear();
        for (eng::GameObject* rival : rivals_) {
            framing::CollectMeshBoxes(*rival, parts_);
            partEnds_.push_back(parts_.size());
        }
        framing::HiddenFractionsBehind(eye, parts_, partEnds_, course->gameObject(),
                                       framing::RagdollLayers(), lookPastPad, hidden_);
        for (size_t i = 0; i < rivals_.size(); ++i) {
            if (hidden_[i] < lookPastFrom) continue;
            // Towards the rival's side: the near pieces slide off it faster than it moves.
            drift = rivals_[i]->transform().position().x >= eye.x ? 1.0f : -1.0f;
            break;
        }
    }
    if (drift != 0.0f) {
        lookPast_ = std::clamp(lookPast_ + drift * lookPastSpeed * dt, -maxLookPast, maxLookPast);
    } else if (!racing) {
        // Back to the plain framing once the race is over, half as fast.
        const float step = 0.5f * lookPastSpeed * dt;
        lookPast_ = std::abs(lookPast_) <= step ? 0.0f : lookPast_ - std::copysign(step, lookPast_);
    }
}

void CameraFraming::LateUpdate(float dt) {
    CameraController* cams = GetComponent<CameraController>();
    GameController* gc = GameController::instance();
    if (!cams || !gc) return;
    if (gc->currLevelGO.get() != level_.get()) {
        level_ = gc->currLevelGO.get();
        course_ = level_ ? util::CoursePieces(*level_) : std::vector<eng::Transform*>{};
        head_.reset();
        levelCams_.clear();
        // A level's own cameras are framed like the main ones.
        if (level_) {
            std::vector<eng::vcam::VirtualCamera*> found;
            level_->GetComponentsInChildren(found);
            for (eng::vcam::VirtualCamera* vc : found) levelCams_.emplace_back(vc);
        }
    }
    // With turns kept, the ragdoll whose turn it is.
    PlayerController* player = TurnController::CurrentPlayer();
    if (player != headOf_.get()) {
        head_.reset();
        headOf_ = player;
    }
    // The ragdoll rides under the piece it holds: its head is found from the player.
    if (!head_ && player && player->transform().parent())
        head_ = player->transform().parent()->Find("Head");

    boxes_.clear();
    eng::vcam::FramingBox box;
    if (eng::Transform* head = head_.get(); head && head->gameObject().activeInHierarchy() &&
                                            framing::WorldBounds(head->gameObject(), box.min, box.max)) {
        box.priority = kHead;
        box.hard = true;
        box.inset = 0.0f;
        boxes_.push_back(box);
    }
    const GAME_STATE s = gc->gameState;
    const bool before = s == GAME_STATE::LEVEL_START || s == GAME_STATE::LEVEL_PLAYING;
    // Hanging (or waiting for the first tap on the start piece): where the next hop goes.
    if (before && player && (player->activeMagnet || s == GAME_STATE::LEVEL_START)) {
        const Stickable* held = player->currStickable.get();
        eng::Transform* current = held ? &held->transform() : (course_.empty() ? nullptr : course_[0]);
        if (eng::Transform* next = util::NextOnCourse(course_, current, TurnController::TurnTakers());
            next && framing::WorldBounds(next->gameObject(), box.min, box.max, framing::RagdollLayers())) {
            box.priority = kNextPiece;
            box.hard = false;
            box.inset = 0.0f;
            boxes_.push_back(box);
        }
        // The piece it hangs on, where there is room for it.
        if (current && framing::WorldBounds(current->gameObject(), box.min,
                                            box.max, framing::RagdollLayers())) {
            box.priority = kHeldPiece;
            box.hard = false;
            box.inset = 0.0f;
            // Worth a slide, not a smaller picture; but before the first tap the whole start
            // is shown: the player looks it over before playing.
            box.backOff = s == GAME_STATE::LEVEL_START;
            boxes_.push_back(box);
            box.backOff = true;
        }
    }
    rivals_.clear();
    if (before && frameRunners) {
        eng::Engine::Current().FindObjectsOfType(runners_);
        for (NPCController* npc : runners_) {
            if (npc->state != NPC_STATE::PLAY) continue;
            if (!framing::WorldBounds(npc->gameObject(), box.min, box.max)) continue;
            rivals_.push_back(&npc->gameObject());
            box.priority = kRival;
            box.hard = false;
            box.inset = runnerInset;
            boxes_.push_back(box);
        }
    }

    // The race goes on once the level is played; before the first tap the rivals wait.
    LookPast(dt, s == GAME_STATE::LEVEL_PLAYING && !rivals_.empty());

    const eng::render::ScreenSize screen = eng::render::Screen();
    eng::vcam::SafeArea area = framing::PlayArea(
        HudBand::CoveredFraction(HudBand::Edge::Top, screen.height), margin);
    // A prompt along the bottom ("TAP TO PLAY") is kept clear while it shows.
    area.bottom = std::max(area.bottom, HudBand::CoveredFraction(HudBand::Edge::Bottom, screen.height, true) + 0.5f * margin);
    auto frame = [&](eng::vcam::VirtualCamera* vc) {
        if (!vc) return;
        if (auto* body = vc->GetComponent<eng::vcam::FollowBody>()) {
            body->framing.reserve(kBoxes);
            body->framing = boxes_;
            body->safeArea = area;
            body->goalShift = eng::Vec3(lookPast_, 0.0f, 0.0f);
        }
    };
    for (auto& cam : cams->cams) frame(cam.get());
    for (auto& cam : levelCams_) frame(cam.get());
}

void RegisterCameraFramingTypes() {
    eng::content::Reflect<CameraFraming>()
        .Field("margin", &CameraFraming::margin)
        .Field("frameRunners", &CameraFraming::frameRunners)
        .Field("runnerInset", &CameraFraming::runnerInset)
        .Field("lookPastSpeed", &CameraFraming::lookPastSpeed)
        .Field("maxLookPast", &CameraFraming::maxLookPast)
        .Field("lookPastFrom", &CameraFraming::lookPastFrom)
        .Field("lookPastPad", &CameraFraming::lookPastPad);
}
