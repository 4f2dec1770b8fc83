// TurnController: the turn order of games in which several players take turns. The front of
// the list plays next; a player can be sent to the back. One per scene, reached through
// TurnController::instance(); nothing in the magnet game fills the list.
#pragma once

#include <vector>

#include "core/Engine.h"
#include "util/SingletonBehaviour.h"

class CameraController;
class PlayerController;

class TurnController : public Quorin::SingletonBehaviour<TurnController> {
  public:
    /// Turn order; the front is next.
    std::vector<eng::Ref<PlayerController>> players;
    /// Turns switched so far, modulo the number of players.
    int currPlayerIndex = 0;
    /// The CameraController beside the GameController; found when first enabled.
    eng::Ref<CameraController> cameraController;

    /// Moves the player at `index` to the back; the others keep their order. Throws
    /// std::out_of_range (and changes nothing) for an index outside the list.
    void SendToEnd(int index);
    /// Moves the first occurrence of `player` to the back; a player not in the list is added
    /// at the back.
    void SendToEnd(PlayerController* player);
    /// The front player's turn is over: it goes to the back, currPlayerIndex advances, and the
    /// cameras follow the new front player. Does nothing with an empty list.
    void SwitchToNextPlayer();

    void OnFirstEnable() override;
};
