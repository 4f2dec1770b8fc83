// The rule a level list's difficulty curve keeps: the clear rate falls from the first level to
// the last, with at most one small dip (a level easier than the one before it) in any run of
// ten levels in a row, each at a level where it is meant (and said so in the level list's docs).
#pragma once

#include <string>
#include <vector>

namespace tools {

struct CurveRule {
    /// Any `dipWindow` levels in a row hold at most `maxDipsPerWindow` dips: a long list may
    /// take a breather now and then, never two close together.
    int dipWindow = 10;
    int maxDipsPerWindow = 1;
    /// The largest rise of the clear rate from one level to the next that counts as small.
    double maxDip = 0.10;
    /// Shown level numbers (from 1) where a dip is meant.
    std::vector<int> allowedDips;
};

struct CurveVerdict {
    bool ok = true;
    std::vector<int> dips;              ///< shown level numbers easier than the level before
    std::vector<std::string> problems;  ///< one line each
};

/// `rates[i]` is the clear rate (0 to 1) of shown level i + 1.
CurveVerdict CheckCurve(const std::vector<double>& rates, const CurveRule& rule);

}  // namespace tools
