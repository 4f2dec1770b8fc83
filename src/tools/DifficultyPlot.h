// The difficulty curve as a chart: the clear rate and the median time of every level along the
// list, the band the curve rule allows a level to rise into above the one before, and every
// dip marked (amber where the list means it, red where it breaks the rule).
#pragma once

#include <cstdint>
#include <vector>

#include "tools/CurveRule.h"
#include "tools/Difficulty.h"
#include "tools/Drawing.h"

namespace tools {

struct PlotInput {
    std::vector<LevelDifficulty> levels;  ///< in list order
    CurveRule rule;
    int trials = 0;
    uint32_t seed = 1;
    /// The levels are the whole list, so the rule applies (the band and the dips).
    bool wholeList = true;
};

/// Where the chart puts things, for the drawing and for tests.
struct PlotFrame {
    int width = 0, height = 0;
    float left = 0, right = 0, bottom = 0, top = 0;  ///< the plot area, pixels (y up)
    float maxTime = 1.0f;                            ///< seconds at the top of the time axis
    int count = 0;                                   ///< levels along the x axis
    /// The x of the i-th level measured (from 0), and the y of a clear rate (0 to 1) and of a
    /// median time (seconds).
    float X(int i) const;
    float RateY(double rate) const;
    float TimeY(double seconds) const;
};

PlotFrame FramePlot(const PlotInput& input);

/// The chart of the measured levels.
Drawing PlotDifficulty(const PlotInput& input);

}  // namespace tools
