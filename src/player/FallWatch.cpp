/*
 * Compares the followed target's height with the frame before on each late update; the first fall
 * that passes every check latches `fallen` and hands the cameras a fixed object.
 */
#include "player/FallWatch.h"

#include "camera/CameraController.h"
#include "game/GameController.h"
#include "game/GameFeedback.h"
#include "game/TurnController.h"
#include "player/PlayerController.h"

void FallWatch::LateUpdate(float) {
    if (fallen) return;
    CameraController* cams = CameraController::instance();
    if (!cams || cams->cams.empty() || !cams->cams.front()) return;
    eng::Transform* target = cams->cams.front()->follow.get();
    if (!target) return;
    // With this object at y = -10 and the default 4.5, the line is -5.5.
    const float line = transform().position().y + stopAbove;
    const float y = target->position().y;
    const bool sinking = seen_ && y < lastY_;
    // Stored before the game checks below, so the next frame compares against a fresh height even
    // when they return early.
    lastY_ = y;
    seen_ = true;
    if (y >= line || !sinking) return;
    GameController* gc = GameController::instance();
    if (!gc || gc->gameState != GAME_STATE::LEVEL_PLAYING) return;
    const PlayerController* player = TurnController::CurrentPlayer();
    // With no current player the fall still counts.
    if (player && player->activeMagnet) return;
    fallen = true;
    // A still point where the target crossed: the cameras ease into it with their own damping.
    eng::GameObject& rest = eng::CreateGameObject("FallView");
    rest.transform().SetPosition(eng::Vec3(target->position().x, line, target->position().z));
    rest_ = &rest;
    cams->SetTarget(&rest.transform(), nullptr);
    if (GameFeedback* feedback = GameFeedback::Find()) feedback->Fell();
}
