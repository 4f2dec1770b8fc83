/*
 * Judges a list of clear rates against a rule and returns each breach as a finished sentence. One
 * pass over neighbouring rates collects the dips in ascending level order, and the window check
 * after it depends on that order.
 */
#include "tools/CurveRule.h"

#include <algorithm>

#include <fmt/format.h>

namespace tools {

namespace {
std::string Percent(double rate) { return fmt::format("{:.0f}%", rate * 100.0); }
}  // namespace

CurveVerdict CheckCurve(const std::vector<double>& rates, const CurveRule& rule) {
    CurveVerdict v;
    const size_t n = rates.size();
    // Looks at the two ends alone, and equal ends already count as a breach.
    if (n >= 2 && !(rates.back() < rates.front()))
        v.problems.push_back(fmt::format("the clear rate does not fall from level 1 ({}) to level {} ({})",
                                         Percent(rates.front()), n, Percent(rates.back())));
    for (size_t i = 1; i < n; ++i) {
        const double rise = rates[i] - rates[i - 1];
        if (!(rise > 0.0)) continue;
        const int level = static_cast<int>(i) + 1;
        v.dips.push_back(level);
        const std::string where = fmt::format("level {} ({}) is easier than level {} ({})", level,
                                              Percent(rates[i]), level - 1, Percent(rates[i - 1]));
        // The slack absorbs rounding: in doubles 0.4 - 0.3 comes out slightly above 0.10, yet a
        // rise of exactly maxDip has to pass.
        if (rise > rule.maxDip + 1e-9)
            v.problems.push_back(fmt::format("{}: a dip of {:.0f} points, more than the {:.0f} allowed",
                                             where, rise * 100.0, rule.maxDip * 100.0));
        if (std::find(rule.allowedDips.begin(), rule.allowedDips.end(), level) == rule.allowedDips.end())
            v.problems.push_back(where + ": not a dip the level list means");
    }
    // The dips are in order: a run of too many is too many consecutive dips within one window.
    const size_t most = static_cast<size_t>(std::max(0, rule.maxDipsPerWindow));
    // With most = 1 and a window of 10, dips at 4 and 13 break the rule, as levels 4 to 13 are ten
    // in a row; 4 and 14 do not.
    for (size_t i = 0; i + most < v.dips.size(); ++i) {
        const int first = v.dips[i], last = v.dips[i + most];
        if (last - first >= rule.dipWindow) continue;
        v.problems.push_back(fmt::format("{} dips within {} levels in a row (levels {} to {}), more than the {} allowed",
                                         most + 1, rule.dipWindow, first, last, most));
    }
    v.ok = v.problems.empty();
    return v;
}

}  // namespace tools
