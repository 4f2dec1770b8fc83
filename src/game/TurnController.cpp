/*
 * Watches the front player each frame and rotates the list when its hop is over. Update notes a
 * launch when that player lets go of its magnet, and the next hold leads to SwitchToNextPlayer,
 * which reorders the list and retargets the cameras. CurrentPlayer and TurnTakers also cover
 * scenes with no TurnController or an empty list.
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

TurnController* TurnController::Find() { return eng::FindObjectOfType<TurnController>(); }

PlayerController* TurnController::CurrentPlayer() {
    if (const TurnController* turns = Find())
        if (PlayerController* front = turns->current()) return front;
    return eng::FindObjectOfType<PlayerController>();
}

int TurnController::TurnTakers() {
    const TurnController* turns = Find();
    return turns && !turns->players.empty() ? static_cast<int>(turns->players.size()) : 1;
}

PlayerController* TurnController::current() const {
    return players.empty() ? nullptr : players.front().get();
}

bool TurnController::IsTurnOf(const PlayerController* player) const {
    return players.empty() || players.front().get() == player;
}

void TurnController::Update(float) {
    PlayerController* front = current();
    const GameController* gc = GameController::instance();
    if (!front || !gc) return;
    // Only a hop during play ends a turn: the finish or a failure ends the game instead.
    if (gc->gameState != GAME_STATE::LEVEL_PLAYING) return;
    const bool holding = static_cast<bool>(front->activeMagnet);
    // A hold counts only after a frame without one, so the magnet a player starts its turn on does
    // not end that turn.
    if (!holding) {
        frontLaunched_ = true;
    } else if (frontLaunched_) {
        frontLaunched_ = false;
        SwitchToNextPlayer();
    }
}

void TurnController::SendToEnd(int index) {
    if (index < 0 || index >= static_cast<int>(players.size()))
        throw std::out_of_range("TurnController has no player " + std::to_string(index));
    const auto at = players.begin() + index;
    // Copied first, because erase invalidates the iterator and moves the later entries down.
    eng::Ref<PlayerController> moved = *at;
    players.erase(at);
    players.push_back(moved);
}

void TurnController::SendToEnd(PlayerController* player) {
    eng::Ref<PlayerController> ref(player);
    for (auto it = players.begin(); it != players.end(); ++it) {
        if (it->get() == player) {
            players.erase(it);
            break;
        }
    }
    players.push_back(ref);
}

void TurnController::SwitchToNextPlayer() {
    if (players.empty()) return;
    SendToEnd(0);
    // With three players the index runs 0, 1, 2, 0.
    currPlayerIndex = (currPlayerIndex + 1) % static_cast<int>(players.size());
    // Cleared here as well as in Update, since this method is public: the new front player has to
    // make its own launch.
    frontLaunched_ = false;
    PlayerController* next = players.front().get();
    // By now the turn has passed; without a player or camera controller only the camera move is
    // skipped.
    if (!next || !cameraController) return;
    // The cameras follow a ragdoll by its head, as they do from the level's start.
    eng::Transform* head = next->transform().parent() ? next->transform().parent()->Find("Head") : nullptr;
    cameraController->SetTarget(head ? head : &next->transform(), nullptr);
}
