// The way a level's replay takes: the ragdoll's head frame by frame and the holds it lands on,
// played headless in a forked child from exactly the state `magnethop --headless --replay`
// starts from, so the line a map draws is the run the replay test plays.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/Session.h"
#include "core/Math.h"

namespace tools {

/// One landing: where the head came to rest once the magnet had drawn the body to the piece's
/// connector (world space).
struct PathHold {
    eng::Vec3 head{0.0f};
    int64_t frame = 0;  ///< when the magnet took hold, frames since "Main" came up
    std::string piece;  ///< the piece's object path ("" for the finish)
    bool finish = false;
};

struct PathTrace {
    /// The list entry played and its shown number, and how many entries the list has.
    int levelIndex = -1;
    int levelNumber = 0;
    int levelCount = 0;
    /// A replay of the level was found and played.
    bool played = false;
    std::string replay;  ///< its file
    bool completed = false;
    std::string endState;  ///< the game state at the end
    /// The head at every frame it moved (thinned: consecutive points at least 1 cm apart).
    std::vector<eng::Vec3> head;
    /// The hold the ragdoll takes before the first launch, if any; its `head` is where the
    /// head is when "Main" comes up (as a map draws the ragdoll).
    std::optional<PathHold> start;
    /// The landings of hops 1, 2, ...: hops[k - 1] ends hop k.
    std::vector<PathHold> hops;
    /// Where the head was when the ragdoll, flung by a finale, landed on a step (the path
    /// ends there).
    std::optional<eng::Vec3> bonusLanding;
};

/// The replay among `assetRoot`'s levels/replays/*.replay.json (by file name) that starts at
/// level counter `index`; empty when none does.
std::string FindLevelReplay(const std::string& assetRoot, int index, app::Replay& replay);

/// Starts level list entry `index` in a forked child and, when a replay of it is shipped, plays
/// it to its end (at most `maxFrames`). False with the reason in `error` when the child failed.
bool TraceLevel(int index, const std::string& assetRoot, PathTrace& out, std::string& error,
                int64_t maxFrames = 7200);

}  // namespace tools
