/*
 * Judges every frame through the main camera by testing mesh boxes against the play area, and adds
 * the results to the caller's report. AfterFrame first refreshes the course if the level changed,
 * then checks the head, the hop and the race in that order. The hop check needs the previous
 * frame's view of each piece, so those flags are rewritten only after it has run. A hop in flight
 * is kept in the watch and not in the report, so it survives a change of report between frames.
 */
#include "app/FramingWatch.h"

#include <algorithm>

#include "game/GameController.h"
#include "game/TurnController.h"
#include "hud/HudBand.h"
#include "platform/PointerInput.h"
#include "player/PlayerController.h"
#include "player/Stickable.h"
#include "render/Camera.h"
#include "render/Screen.h"
#include "runners/NPCController.h"
#include "util/Course.h"

namespace app {

// The names are appended after the ones already held, so their order follows the order in which
// reports are added.
FramingReport& FramingReport::operator+=(const FramingReport& other) {
    outOfViewFrames += other.outOfViewFrames;
    hops += other.hops;
    blindHops += other.blindHops;
    blindHopTargets.insert(blindHopTargets.end(), other.blindHopTargets.begin(),
                           other.blindHopTargets.end());
    runnersOutOfViewFrames += other.runnersOutOfViewFrames;
    return *this;
}

// Sizes clearBefore_ to match course_, so index i means the same piece in both. With no level the
// course stays empty and AfterFrame returns early.
void FramingWatch::TakeCourse(GameController& gc) {
    level_ = gc.currLevelGO.get();
    course_.clear();
    head_.reset();
    if (!level_) return;
    course_ = util::CoursePieces(*level_);
    clearBefore_.assign(course_.size(), false);
}

void FramingWatch::AfterFrame(GameController& gc, FramingReport& report) {
    if (gc.currLevelGO.get() != level_) TakeCourse(gc);
    const eng::Camera* camera = eng::Camera::main();
    if (!level_ || !camera) return;
    const eng::render::ScreenSize screen = eng::render::Screen();
    const eng::Vec2 pixels(static_cast<float>(screen.width), static_cast<float>(screen.height));
    const eng::vcam::SafeArea area = framing::PlayArea(HudBand::CoveredFraction(HudBand::Edge::Top, screen.height), 0.0f);
    const GAME_STATE s = gc.gameState;
    const bool play = s == GAME_STATE::LEVEL_START || s == GAME_STATE::LEVEL_PLAYING ||
                      s == GAME_STATE::LEVEL_BONUS || s == GAME_STATE::LEVEL_COMPLETE;

    // The ragdoll rides under the piece it holds: its head is found from the player (with
    // turns kept, the one whose turn it is).
    PlayerController* player = TurnController::CurrentPlayer();
    // When the turn passes, the cached head belongs to the wrong ragdoll and must be looked up
    // again.
    if (player != headOf_.get()) {
        head_.reset();
        headOf_ = player;
    }
    // Retried each frame until a head is found, then cached.
    if (!head_ && player && player->transform().parent())
        head_ = player->transform().parent()->Find("Head");
    eng::Transform* head = head_.get();
    if (play && head && head->gameObject().activeInHierarchy()) {
        boxes_.clear();
        framing::CollectMeshBoxes(head->gameObject(), boxes_);
        if (!framing::WhollyInArea(*camera, pixels, boxes_, area)) ++report.outOfViewFrames;
    }

    // Hops: the picture before the tap against the piece held on to next. A hop is the
    // launching player's until it holds on again (the turn may pass in the frame it lands).
    const PlayerController* hopper = inFlight_ && flyer_ ? flyer_.get() : player;
    const bool holds = hopper && hopper->activeMagnet;
    const bool tapped = eng::input::PointerInput::Get().buttonDown();
    // A launch is a hold last frame, a press now and no hold now. The flags are copied because
    // clearBefore_ can be rewritten before the landing.
    if (hangingBefore_ && tapped && !holds && s == GAME_STATE::LEVEL_PLAYING) {
        inFlight_ = true;
        flyer_ = player;
        clearAtLaunch_ = clearBefore_;
    }
    // A failed flight is dropped uncounted, so it adds to neither hops nor blindHops.
    if (inFlight_ && (s == GAME_STATE::LEVEL_FAIL || s == GAME_STATE::LEVEL_FAILED_PANEL)) inFlight_ = false;
    if (inFlight_ && holds) {
        inFlight_ = false;
        const bool finished = s != GAME_STATE::LEVEL_PLAYING;
        // A hold outside LEVEL_PLAYING counts as reaching the finish, taken as the last piece of
        // the course. A landing that is not in course_ ends the flight without being counted.
        const eng::Transform* landed =
            finished ? (course_.empty() ? nullptr : course_.back())
                     : (hopper->currStickable ? &hopper->currStickable->transform() : nullptr);
        auto it = std::find(course_.begin(), course_.end(), landed);
        if (it != course_.end()) {
            ++report.hops;
            if (!clearAtLaunch_[static_cast<size_t>(it - course_.begin())]) {
                ++report.blindHops;
                report.blindHopTargets.push_back((*it)->gameObject().name());
            }
        }
    }
    hangingBefore_ = holds && (s == GAME_STATE::LEVEL_START || s == GAME_STATE::LEVEL_PLAYING);
    if (hangingBefore_) {
        for (size_t i = 0; i < course_.size(); ++i) {
            boxes_.clear();
            framing::CollectMeshBoxes(course_[i]->gameObject(), boxes_, framing::RagdollLayers());
            // A piece without mesh boxes counts as not in view.
            clearBefore_[i] = !boxes_.empty() && framing::WhollyInArea(*camera, pixels, boxes_, area);
        }
    }

    // The race, while the level is played.
    if (s != GAME_STATE::LEVEL_PLAYING) return;
    // A runner out of the area, or more than half of one behind the course's meshes.
    runnerParts_.clear();
    // Running totals that split runnerParts_ by runner: runners with 3 and 2 boxes give ends 3 and
    // 5.
    runnerEnds_.clear();
    bool out = false;
    for (NPCController* npc : eng::FindObjectsOfType<NPCController>()) {
        if (npc->state != NPC_STATE::PLAY) continue;
        boxes_.clear();
        framing::CollectMeshBoxes(npc->gameObject(), boxes_);
        if (!framing::WhollyInArea(*camera, pixels, boxes_, area)) {
            out = true;
            break;
        }
        runnerParts_.insert(runnerParts_.end(), boxes_.begin(), boxes_.end());
        runnerEnds_.push_back(runnerParts_.size());
    }
    // One runner out of the area already decides the frame, so the hidden-fraction work is skipped
    // then, and also when nobody is racing.
    eng::Transform* course = out || runnerEnds_.empty() ? nullptr : level_->transform().Find("Course");
    if (course) {
        framing::HiddenFractionsBehind(camera->transform().position(), runnerParts_, runnerEnds_,
                                       course->gameObject(), framing::RagdollLayers(), 0.0f, hidden_);
        // Exactly half hidden still passes; 0.51 does not.
        for (float h : hidden_) out = out || h > 0.5f;
    }
    if (out) ++report.runnersOutOfViewFrames;
}

}  // namespace app
