// Follows one level attempt for the run report: from the load of "Main" to the moment its last
// panel is shown.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/FramingWatch.h"
#include "app/Session.h"
#include "core/Handle.h"
#include "game/GameState.h"

class GameController;
class PlayerController;

namespace app {

class AttemptWatch {
public:
    /// Call after every frame with that frame's duration.
    void AfterFrame(float dt);
    /// "Main" is up: the attempt counts from its next frame (a run that loads it between frames
    /// starts the watch itself; otherwise the first frame that finds the controller does).
    void Start(const GameController& gc);
    /// "Main" is up (its game controller was seen).
    bool started() const { return started_; }
    /// Frames of "Main" since the start.
    int64_t frames() const { return frames_; }
    /// A panel is up and no other is on its way: the attempt is over.
    bool finished() const { return finished_; }
    const RunReport& report() const { return report_; }
    RunReport& report() { return report_; }
    /// The runners of the loaded scene as they stand now.
    void TakeRunners();
    /// What the camera showed of the attempt so far (the report's `framing`).
    const FramingReport& framing() const { return report_.framing; }

private:
    /// Counts the hops (each time the ragdoll leaves a hold during play) and, at a failure,
    /// keeps where and on which hop it happened.
    void FollowPlayer(GAME_STATE state);

    bool started_ = false, ended_ = false, finished_ = false;
    float elapsed_ = 0.0f;
    int64_t frames_ = 0;
    RunReport report_;
    FramingWatch framing_;
    // Kept, not looked up: a dead ragdoll is switched off, and only active objects are found.
    // Once it is switched off or gone, the player was killed.
    eng::Ref<PlayerController> player_;
    struct Followed {
        eng::Ref<PlayerController> player;
        bool holding = false;
    };
    std::vector<Followed> players_;
    int hops_ = 0;
};

/// The game controller of the loaded scene, or null.
GameController* FindGameController();
/// The player of the loaded scene (in a level that keeps turns, the one whose turn it is), or
/// null.
PlayerController* FindPlayer();
/// The piece the player's magnet holds on to now, by name; empty in flight or at the finish.
std::string HeldPiece();

}  // namespace app
