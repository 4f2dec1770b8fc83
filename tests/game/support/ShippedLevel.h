// Plays a shipped level in this process the way `magnethop --headless --replay` does: the real
// Boot and Main scenes from assets/, a replay's stored progress, seed and taps.
//
//   ShippedLevel run(ReplayPath("level01"));
//   run.Frames(600, [&](int frame) { ... });
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/Session.h"
#include "core/Engine.h"
#include "game/GameController.h"

namespace testmain {

/// The shipped replay files, sorted by name.
std::vector<std::string> ShippedReplays();
/// "level01" for ".../level01.replay.json".
std::string ReplayName(const std::string& path);

class ShippedLevel {
  public:
    /// Loads Boot, then Main, with the replay's progress and seed; its taps start with Main.
    /// Without taps the level is only opened.
    explicit ShippedLevel(const std::string& replayPath, bool withTaps = true);
    ~ShippedLevel();

    eng::Engine& engine() { return *engine_; }
    const app::Replay& replay() const { return replay_; }
    /// The controller of the loaded Main (null between a reload's frames).
    GameController* controller() const;
    /// Runs frames of the replay's frame step; the callback sees each frame's end.
    void Frames(int count, const std::function<void(int frame)>& afterFrame = {});
    /// Runs until a panel is shown (or the limit); the frame it showed at, or -1.
    int UntilPanel(int limit);

  private:
    app::Replay replay_;
    std::unique_ptr<eng::Engine> engine_;
    int frame_ = 0;
};

}  // namespace testmain
