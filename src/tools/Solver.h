// `magnethop solve`: searches tap times that complete a level, headless on every core, and
// writes them as a replay. From each hold it tries every tap moment of the next few seconds,
// groups the moments by where the hop lands (the window of each outcome), and follows the
// most promising landing from the middle of its window, so that the replay keeps working when
// a piece moves a little; it backs up when a hold leads nowhere.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

namespace tools {

struct SolveOptions {
    int level = 0;               ///< the level list entry (the level counter), from 0
    std::string out;             ///< replay file to write (empty: levelNN.replay.json here)
    double budget = 180.0;       ///< seconds of wall time before giving up
    int jobs = 0;                ///< trials at once (0: one per core)
    uint32_t seed = 12345;
    std::string assetRoot;       ///< empty: the shipped assets
    double maxWait = 6.0;        ///< longest wait on a piece before a tap, in seconds
    std::string self;            ///< this binary, to play the written replay back
    /// Only the windows of the hop after these taps (seconds since "Main" came up): printed,
    /// one line each, and no replay written. For tools that tune a level hop by hop.
    bool windowsOnly = false;
    /// Take the course's pieces in order: from each hold, the first piece of the course not yet
    /// held, in its earliest window wide enough to be safe, rather than the landing nearest to
    /// the finish (which may skip pieces after a long wait).
    bool inOrder = false;
    std::vector<double> after;
};

struct SolveResult {
    bool solved = false;
    std::vector<int64_t> taps;   ///< frames since "Main" came up
    float frameDelta = 1.0f / 60.0f;
    float time = 0.0f;           ///< seconds to the finish
    int coins = 0;
    int bonusIndex = 0;
    int64_t runs = 0;
};

/// Searches, writes the replay, plays it back to check it. Returns the process exit code: 0
/// solved, 1 not within the budget (or the replay did not play back), 2 bad options. `out`
/// gets the result, `progress` one line per step of the search.
int Solve(const SolveOptions& options, std::ostream& out, std::ostream& progress);

/// "1.000,2.617" for taps at these frames.
std::string TapTimesText(const std::vector<int64_t>& frames, float frameDelta);

}  // namespace tools
