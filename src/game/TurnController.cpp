/*
 * Rotates a list of players so that the front one has the turn. SwitchToNextPlayer sends the front
 * to the back and aims the camera at the new front; currPlayerIndex is only a running count and
 * selects nobody here.
 */
#include "game/TurnController.h"

#include <stdexcept>
#include <string>

#include "camera/CameraController.h"
#include "game/GameController.h"
#include "player/PlayerController.h"
#include "util/Need.h"

void TurnController::OnFirstEnable() {
    GameController& gc = util::Need(GameController::instance(), "GameController");
    cameraController = gc.GetComponent<CameraController>();
}

void TurnController::SendToEnd(int index) {
    if (index < 0 || index >= static_cast<int>(players.size()))
        throw std::out_of_range("TurnController has no player " + std::to_string(index));
    const auto at = players.begin() + index;
    // Copied before the erase, which shifts the later elements and invalidates the iterator.
    eng::Ref<PlayerController> moved = *at;
    players.erase(at);
    players.push_back(moved);
}

void TurnController::SendToEnd(PlayerController* player) {
    eng::Ref<PlayerController> ref(player);
    for (auto it = players.begin(); it != players.end(); ++it) {
        if (it->get() == player) {
            players.erase(it);
            // The erase invalidates the iterator, so the loop must end here; this also leaves
            // later duplicates in place.
            break;
        }
    }
    players.push_back(ref);
}

void TurnController::SwitchToNextPlayer() {
    if (players.empty()) return;
    SendToEnd(0);
    // With three players A, B, C and index 2, the list becomes B, C, A and the index wraps to 0.
    currPlayerIndex = (currPlayerIndex + 1) % static_cast<int>(players.size());
    PlayerController* next = players.front().get();
    if (next && cameraController) cameraController->SetTarget(&next->transform(), nullptr);
}
