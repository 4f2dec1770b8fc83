// The difficulty curve rule: falls from the first level to the last, at most two small dips,
// each at a level where it is meant.
#include <gtest/gtest.h>

#include "tools/CurveRule.h"

using tools::CheckCurve;
using tools::CurveRule;

// Levels count from 1, and a dip carries the number of the level that is easier than the one
// before: in 1.0, 0.8, 0.85, 0.5 the rise is at level 3. Listing a level is not enough: a rise
// from 0.5 to 0.9 fails although 3 is listed, and so do three small listed ones.
TEST(CurveRule, CasesOfRatesAndListedDips) {
    struct Case {
        const char* what;
        std::vector<double> rates;
        std::vector<int> allowed;
        bool ok;
        std::vector<int> dips;
    } cases[] = {
        {"falling", {1.0, 0.9, 0.7, 0.4}, {}, true, {}},
        {"level stays level", {1.0, 1.0, 0.8, 0.8, 0.3}, {}, true, {}},
        {"one small listed dip", {1.0, 0.8, 0.85, 0.5}, {3}, true, {3}},
        {"two small listed dips", {1.0, 0.8, 0.85, 0.6, 0.65, 0.2}, {3, 5}, true, {3, 5}},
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
        // A failed verdict has to give at least one problem, and a good one none.
        EXPECT_EQ(v.ok, v.problems.empty());
    }
}

TEST(CurveRule, ProblemsNameTheLevelsAndRates) {
    CurveRule rule;
    tools::CurveVerdict v = CheckCurve({1.0, 0.5, 0.9, 0.4}, rule);
    ASSERT_FALSE(v.problems.empty());
    // Rates are written as percentages, so 0.9 reads 90%, and this problem has to come first.
    EXPECT_NE(v.problems.front().find("level 3 (90%) is easier than level 2 (50%)"), std::string::npos)
        << v.problems.front();
}
