// TurnController: the turn order of games in which several players take turns. The front of
// the list plays next; a player can be sent to the back. One per scene, reached through
// TurnController::instance(). A level with several ragdolls lists their players here: a tap
// launches only the front one, and once that one has hopped and holds on again the turn passes
// to the next, the cameras with it.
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
    /// cameras follow the new front player (its ragdoll's head, or the player itself when it
    /// has none). Does nothing with an empty list.
    void SwitchToNextPlayer();

    /// The player whose turn it is: the front of the list; nullptr for an empty list.
    PlayerController* current() const;
    /// Whether `player` may act now: it is the front, or the list is empty (no turns kept).
    bool IsTurnOf(const PlayerController* player) const;
    /// The TurnController of the loaded scenes, or nullptr, without the warning instance()
    /// gives: most levels keep no turns, and every tap asks.
    static TurnController* Find();
    /// The player whose turn it is; without turns kept, the first player of the scene.
    static PlayerController* CurrentPlayer();
    /// How many players take turns (1 without turns kept): the course lists their pieces turn
    /// by turn, so a player's next piece is this many places further on.
    static int TurnTakers();

    void OnFirstEnable() override;
    /// Passes the turn once the front player, having launched during play, holds on again.
    void Update(float dt) override;

  private:
    bool frontLaunched_ = false;
};
