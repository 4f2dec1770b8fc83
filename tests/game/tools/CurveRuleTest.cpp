// The difficulty curve rule: falls from the first level to the last, at most one small dip in
// any ten levels in a row, each at a level where it is meant.
#include <gtest/gtest.h>

#include "tools/CurveRule.h"

using tools::CheckCurve;
using tools::CurveRule;

// Feeds lists of clear rates to CheckCurve and compares the verdict: whether it is ok, which
// levels rise above the one before, and what the problems say. Levels go by their shown numbers,
// counted from 1, so rates[2] is level 3. The first two tests use short lists written by hand; the
// last builds thirty falling rates with FallingWithDips, where only the spacing of the dips can
// break the rule.
TEST(CurveRule, CasesOfRatesAndListedDips) {
    struct Case {
        const char* what;
        std::vector<double> rates;
        std::vector<int> allowed;
        bool ok;
        // Rises are reported here whether allowed or not; two equal rates in a row are not a rise.
        std::vector<int> dips;
    } cases[] = {
        {"falling", {1.0, 0.9, 0.7, 0.4}, {}, true, {}},
        {"level stays level", {1.0, 1.0, 0.8, 0.8, 0.3}, {}, true, {}},
        {"one small listed dip", {1.0, 0.8, 0.85, 0.5}, {3}, true, {3}},
        {"two small listed dips close together", {1.0, 0.8, 0.85, 0.6, 0.65, 0.2}, {3, 5}, false, {3, 5}},
        {"a dip not listed", {1.0, 0.8, 0.85, 0.5}, {}, false, {3}},
        {"a dip listed elsewhere", {1.0, 0.8, 0.85, 0.5}, {2}, false, {3}},
        {"a big dip", {1.0, 0.5, 0.9, 0.4}, {3}, false, {3}},
        {"three dips", {1.0, 0.8, 0.85, 0.6, 0.65, 0.4, 0.45, 0.1}, {3, 5, 7}, false, {3, 5, 7}},
        {"no fall from first to last", {0.5, 0.4, 0.45, 0.5}, {3, 4}, false, {3, 4}},
        {"one level", {0.7}, {}, true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CurveRule rule;
        rule.allowedDips = c.allowed;
        tools::CurveVerdict v = CheckCurve(c.rates, rule);
        EXPECT_EQ(v.ok, c.ok);
        EXPECT_EQ(v.dips, c.dips);
        // A refusal must come with a reason, and a pass with none.
        EXPECT_EQ(v.ok, v.problems.empty());
    }
}

TEST(CurveRule, ProblemsNameTheLevelsAndRates) {
    CurveRule rule;
    tools::CurveVerdict v = CheckCurve({1.0, 0.5, 0.9, 0.4}, rule);
    ASSERT_FALSE(v.problems.empty());
    EXPECT_NE(v.problems.front().find("level 3 (90%) is easier than level 2 (50%)"), std::string::npos)
        << v.problems.front();
}

namespace {
/// A falling list of `n` levels with a small rise at each of `dips` (shown numbers).
std::vector<double> FallingWithDips(int n, std::initializer_list<int> dips) {
    std::vector<double> r;
    for (int i = 0; i < n; ++i) r.push_back(1.0 - 0.03 * i);
    // Thirty levels run from 1.0 down to 0.13. A dip at 9 replaces 0.76 with 0.79 + 0.02 = 0.81,
    // and level 10 falls again to 0.73. Each d must be from 2 to n, since the level before it is
    // read.
    for (int d : dips) r[d - 1] = r[d - 2] + 0.02;
    return r;
}
}  // namespace

TEST(CurveRule, AtMostOneDipInAnyTenLevelsInARow) {
    struct Case {
        const char* what;
        std::initializer_list<int> dips;
        bool ok;
    } cases[] = {
        {"one dip in thirty", {9}, true},
        {"one per ten, ten apart", {9, 19, 29}, true},
        {"nine apart share a run of ten", {9, 18}, false},
        {"the first run of ten", {2, 10}, false},
        {"the last run of ten", {12, 21, 30}, false},
        {"ten apart at the ends", {2, 12, 22}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CurveRule rule;
        // The dips are all listed as allowed, so a failure can't come from an unlisted one.
        rule.allowedDips = c.dips;
        tools::CurveVerdict v = CheckCurve(FallingWithDips(30, c.dips), rule);
        EXPECT_EQ(v.dips, std::vector<int>(c.dips));
        EXPECT_EQ(v.ok, c.ok);
    }
    CurveRule rule;
    rule.allowedDips = {9, 18};
    tools::CurveVerdict v = CheckCurve(FallingWithDips(30, {9, 18}), rule);
    // Levels 9 to 18 are ten counting both ends, the only such run that holds both dips, hence one
    // problem; 9 to 19 would be eleven.
    ASSERT_EQ(v.problems.size(), 1u);
    EXPECT_EQ(v.problems.front(), "2 dips within 10 levels in a row (levels 9 to 18), more than the 1 allowed");
}
