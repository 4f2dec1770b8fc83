// Plays many tap patterns of one level at once: the level is started once in this process,
// then every trial runs in a forked copy of it (one per core at a time), so each trial starts
// from exactly the state a fresh `magnethop --headless --level N` run has when "Main" is up.
// Processes, not threads: the engine's services are per process.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/Application.h"
#include "app/HeadlessAttempt.h"

namespace tools {

/// What a trial run saw happen, in frames since "Main" came up.
struct TrialEvent {
    enum class Kind { Stick, Finish, Fail };
    Kind kind = Kind::Stick;
    int64_t frame = 0;
    std::string piece;  ///< the path of the piece stuck to (Stick only)
};

struct Trial {
    std::vector<int64_t> taps;  ///< tap frames, since "Main" came up, in order
    enum class Until {
        Outcome,     ///< the first hold, finish or failure after the last tap
        LevelEnd,    ///< the finish or a failure
        PanelShown,  ///< the end of the attempt: its last panel is up
    };
    Until until = Until::Outcome;
    int64_t maxFrames = 3600;  ///< give up after this many frames
};

struct TrialResult {
    bool ran = false;        ///< false: the trial process failed or was stopped
    bool completed = false;  ///< the finish was reached
    bool failed = false;
    int64_t frames = 0;      ///< frames played
    std::vector<TrialEvent> events;
    app::RunReport report;
};

/// Where the pieces of the started level are when "Main" comes up (world space).
struct LevelLayout {
    std::map<std::string, eng::Vec3> pieces;  ///< by object path
    bool hasFinish = false;
    eng::Vec3 finish{0.0f};
    int levelCount = 0;  ///< entries in the level list
    bool hasBonus = false;  ///< the level ends in a bonus finale
    /// The course's pieces in play order (their paths), the finish left out.
    std::vector<std::string> course;
};

class TrialRunner {
public:
    /// Starts level `levelIndex` (the level counter) headless with this seed. `jobs` trials
    /// run at once (0: one per core).
    TrialRunner(int levelIndex, uint32_t seed, int jobs, const std::string& assetRoot = "");
    ~TrialRunner();

    /// False when "Main" never came up (the reason is in the log).
    bool ready() const { return ready_; }
    int jobs() const { return jobs_; }
    float frameDelta() const { return attempt_->frameDelta(); }
    uint32_t seed() const { return seed_; }
    int levelIndex() const { return levelIndex_; }
    /// The number of the shown level and the list entry played.
    const app::RunReport& start() const { return attempt_->watch().report(); }
    const LevelLayout& layout() const { return layout_; }

    using Clock = std::chrono::steady_clock;
    /// Runs every trial and returns their results in order. Stops early (the rest not `ran`)
    /// when the deadline passes. `done` is called after each finished trial.
    std::vector<TrialResult> Run(const std::vector<Trial>& trials, Clock::time_point deadline,
                                 const std::function<void(size_t finished)>& done = {});
    /// Trials run so far.
    int64_t runs() const { return runs_; }

private:
    /// In a forked child: plays one trial and returns its result as one line.
    std::string PlayInChild(const Trial& trial);

    std::unique_ptr<app::HeadlessAttempt> attempt_;
    int levelIndex_;
    uint32_t seed_;
    int jobs_;
    bool ready_ = false;
    int64_t runs_ = 0;
    LevelLayout layout_;
};

/// The number of cores, at least 1.
int CoreCount();

}  // namespace tools
