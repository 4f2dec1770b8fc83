// `magnethop difficulty`: how hard each level is, measured. Plays K tap patterns per level
// headless: half are the level's own replay with every wait changed a little (a player who
// knows the way but not the exact moment), half are random rhythms (a player who does not);
// the same seed always draws the same patterns. Prints a table per level (clear rate, median
// taps and time of the clears) or JSON, and checks the curve of the clear rates on request.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

#include "core/Math.h"
#include "tools/CurveRule.h"

namespace tools {

/// How one trial pattern ended.
struct TrialEnd {
    bool completed = false;
    bool failed = false;  ///< died or fell (neither: still hanging on when its taps ran out)
    eng::Vec3 failedAt{0.0f};  ///< where the body died or fell (failed only), world space
    int failedHop = 0;  ///< hops made by then
};

struct DifficultyOptions {
    int level = -1;         ///< one level list entry, from 0 (-1: every level)
    int trials = 60;        ///< patterns per level
    uint32_t seed = 1;      ///< draws the patterns; the game itself runs with its usual seed
    bool json = false;
    bool checkCurve = false;
    CurveRule curve;
    int jobs = 0;           ///< runs at once (0: one per core)
    std::string assetRoot;  ///< empty: the shipped assets
    std::string plot;       ///< a chart of the measured levels to write (.png or .svg); empty: none
};

struct LevelDifficulty {
    int index = 0;  ///< the level list entry
    int trials = 0;
    int cleared = 0;
    bool replay = false;  ///< the level has a replay to perturb
    double medianTaps = 0.0, medianTime = 0.0;  ///< of the clears (0 without any)
    double medianPlayTime = 0.0;  ///< of the clears: seconds from the first tap to the finish
    std::vector<TrialEnd> ends;  ///< every trial's end, in order (when asked for)
    double clearRate() const { return trials > 0 ? static_cast<double>(cleared) / trials : 0.0; }
};

/// The tap patterns (seconds from the start of "Main") trial `trial` of level `index` plays.
/// `replayTaps` are the level's replay taps (empty: random rhythms only).
std::vector<double> DifficultyPattern(uint32_t seed, int index, int trial,
                                      const std::vector<double>& replayTaps);

/// Measures level list entry `index` in a child process, so it starts from a fresh process as
/// a replay of it does. `levelCount` is the size of the level list. `keepEnds` fills `d.ends`.
/// False when the level could not be played.
bool MeasureLevelInChild(const DifficultyOptions& options, int index, bool keepEnds,
                         LevelDifficulty& d, int& levelCount, std::ostream& progress);

/// Runs the sweep; returns the exit code (0; 1 when the curve check fails or a level could not
/// be played; 2 for bad options).
int Difficulty(const DifficultyOptions& options, std::ostream& out, std::ostream& progress);

}  // namespace tools
