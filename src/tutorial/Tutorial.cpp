#include "tutorial/Tutorial.h"

#include "input/InputController.h"
#include "motion/Tween.h"
#include "physics/Physics.h"
#include "game/GameController.h"
#include "player/PlayerController.h"
#include "player/Stickable.h"
#include "render/Camera.h"
#include "ui/CanvasGroup.h"
#include "ui/RectTransform.h"
#include "ui/UiTweens.h"
#include "util/Need.h"

using util::Need;

namespace {

/// Fades the gesture's group to `alpha` and switches the gesture on or off as the fade starts.
void FadeGesture(eng::Transform& gesture, float alpha, bool active) {
    auto& group = Need(gesture.gameObject().GetComponent<eng::ui::CanvasGroup>(),
                       "CanvasGroup on the touch gesture");
    // A fade still running the other way would fight this one.
    eng::tween::Kill(group);
    eng::Ref<eng::GameObject> object(&gesture.gameObject());
    eng::tween::Fade(group, alpha, 0.5f).OnStart([object, active] {
        if (object) object->SetActive(active);
    });
}

}  // namespace

namespace {

/// The level's player while the level waits for its first tap or is being played.
const PlayerController* PlayingPlayer() {
    const GameController* gc = GameController::instance();
    if (!gc || (gc->gameState != GAME_STATE::LEVEL_START && gc->gameState != GAME_STATE::LEVEL_PLAYING))
        return nullptr;
    return eng::FindObjectOfType<PlayerController>();
}

}  // namespace

void Tutorial::OnFirstEnable() {
    Need(InputController::instance(), "InputController").pointerDown.Add(this, &Tutorial::OnPointerDown);
    StartRoutine(ShowFirstTarget());
}

eng::Routine Tutorial::ShowFirstTarget() {
    // At the level's load the canvas has not been fitted to the screen and the camera rig has
    // not framed the level yet: both have happened once the first frame is over.
    co_await eng::NextFrame();
    co_await eng::NextFrame();
    if (points.empty()) co_return;  // a level without targets shows nothing
    if (waitForPlayer) {
        while (!PlayerSettled()) co_await eng::NextFrame();
        const GameController* gc = GameController::instance();
        const PlayerController* player = PlayingPlayer();
        if (player && gc && gc->gameState == GAME_STATE::LEVEL_START) startPiece_ = player->currStickable;
        // Tapped before the first prompt showed: the player may hang further on by now.
        if (const int next = NextFromPlayer(); next < static_cast<int>(points.size())) currentIndex = next;
    }
    ShowCurrentTarget();
}

eng::Routine Tutorial::NextStep() {
    co_await eng::Wait(kNextStepDelay);
    int next = currentIndex + 1;
    if (waitForPlayer) {
        while (!PlayerSettled()) co_await eng::NextFrame();
        next = NextFromPlayer();
    }
    if (next >= static_cast<int>(points.size())) {
        finished_ = true;
        co_return;
    }
    currentIndex = next;
    ShowCurrentTarget();
}


void Tutorial::Update(float) {
    if (!showing_ || finished_) return;
    const GameController* gc = GameController::instance();
    if (!gc || gc->gameState == GAME_STATE::LEVEL_START || gc->gameState == GAME_STATE::LEVEL_PLAYING) {
        // A tap beside the target still launched the player (the game takes every tap): the
        // prompt leaves with it and comes back over the piece after the one the player lands
        // on, so it never points at the piece the player already hangs on.
        const PlayerController* player = waitForPlayer ? PlayingPlayer() : nullptr;
        if (player && player->timerActive && !player->activeMagnet) {
            HideTouchGesture();
            HideTouchCircle();
            showing_ = false;
            StartRoutine(FollowPlayer());
        }
        return;
    }
    // The finish is reached by a hop, not by a tap on it: nothing is left to show.
    HideTouchGesture();
    HideTouchCircle();
    showing_ = false;
    finished_ = true;
}

bool Tutorial::PlayerSettled() {
    const PlayerController* player = PlayingPlayer();
    // A level that has ended, or has no player, has nothing to wait for.
    return !player || (player->activeMagnet && !player->aligning);
}

int Tutorial::NextFromPlayer() const {
    const PlayerController* player = PlayingPlayer();
    const Stickable* piece = player ? player->currStickable.get() : nullptr;
    if (!piece) return currentIndex + 1;
    // Any target, earlier ones too: a hop may fall back onto a piece already passed.
    for (int k = static_cast<int>(points.size()) - 1; k >= 0; --k) {
        const eng::Transform* point = points[static_cast<size_t>(k)].get();
        if (point && (&piece->transform() == point || piece->transform().IsChildOf(*point))) return k + 1;
    }
    // Back on the piece the level starts on: the first target is next again.
    if (piece == startPiece_.get()) return 0;
    return currentIndex;
}

eng::Routine Tutorial::FollowPlayer() {
    while (!PlayerSettled()) co_await eng::NextFrame();
    if (finished_ || showing_) co_return;
    const int next = NextFromPlayer();
    if (next >= static_cast<int>(points.size())) {
        finished_ = true;
        co_return;
    }
    currentIndex = next;
    ShowCurrentTarget();
}

void Tutorial::ShowCurrentTarget() {
    const eng::Vec3 target = Need(currentTarget(), "current tutorial point").position();
    PlaceTapGesture(target);
    Need(touchCircle.get(), "touchCircle").SetPosition(CirclePosition(target));
    ShowTouchCircle();
    ShowTouchGesture();
    showing_ = true;
}

eng::Vec3 Tutorial::CirclePosition(const eng::Vec3& target) const {
    return circleOnTarget ? target : eng::Vec3(target.x, kCircleHeight, target.z);
}

eng::Transform* Tutorial::currentTarget() const {
    if (currentIndex < 0 || currentIndex >= static_cast<int>(points.size())) return nullptr;
    return points[static_cast<size_t>(currentIndex)].get();
}

void Tutorial::ShowTouchGesture() { FadeGesture(Need(touchGesture.get(), "touchGesture"), 1.0f, true); }

void Tutorial::HideTouchGesture() { FadeGesture(Need(touchGesture.get(), "touchGesture"), 0.0f, false); }

void Tutorial::ShowTouchCircle() { Need(touchCircle.get(), "touchCircle").gameObject().SetActive(true); }

void Tutorial::HideTouchCircle() { Need(touchCircle.get(), "touchCircle").gameObject().SetActive(false); }

void Tutorial::PlaceTapGesture(const eng::Vec3& position) {
    const eng::Vec3 v = Need(eng::Camera::main(), "main camera").WorldToViewportPoint(position);
    const eng::Vec2 size = Need(canvasRectTransform.get(), "canvasRectTransform").size();
    Need(touchGesture.get(), "touchGesture")
        .SetLocalPosition({v.x * size.x - size.x * 0.5f, v.y * size.y - size.y * 0.5f, 1.0f});
}

bool Tutorial::CheckTarget(const eng::Vec3& position) const {
    const eng::Transform* target = currentTarget();
    if (!target) return false;
    const eng::Vec3 d = position - target->position();
    return glm::dot(d, d) < 1e-10f;
}

void Tutorial::OnPointerDown(eng::Vec2 position) {
    // Only a shown target takes a tap: a second tap during the wait after a correct one (the
    // target is hidden, the index not yet moved on) would otherwise advance twice.
    if (!showing_) return;
    const eng::Ray ray = Need(eng::Camera::main(), "main camera").ScreenPointToRay({position.x, position.y, 0.0f});
    eng::physics::RaycastHit hit;
    // Trigger volumes (coins, the coin plane in front of the camera) are not what a player taps.
    if (!eng::physics::SphereCast(ray.origin, kTapRadius, ray.direction, hit, eng::physics::kInfinity,
                                  eng::physics::kDefaultRaycastLayers,
                                  eng::physics::QueryTriggerInteraction::Ignore))
        return;
    if (!hit.transform || hit.transform != currentTarget()) return;
    HideTouchGesture();
    HideTouchCircle();
    showing_ = false;
    // Watching the player, even the last tap waits to see whether the hop made it.
    if (waitForPlayer || currentIndex + 1 < static_cast<int>(points.size())) {
        StartRoutine(NextStep());
    } else {
        finished_ = true;
    }
}
