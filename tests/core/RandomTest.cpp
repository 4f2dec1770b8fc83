// The seedable random generator's ranges.
#include <gtest/gtest.h>

#include "core/TestWorld.h"

using namespace eng;

// Over 20000 draws the floats may touch 2 or 3 but not pass them, while the ints must be 1, 2 or
// 3, with 3 seen at least once.
TEST(Random, FloatRangeIncludesBothEndsAndIntRangeExcludesTheTop) {
    TestWorld w;
    float lo = 1e9f, hi = -1e9f;
    bool sawTop = false;
    for (int i = 0; i < 20000; ++i) {
        float f = random::Range(2.0f, 3.0f);
        lo = std::min(lo, f);
        hi = std::max(hi, f);
        int n = random::Range(1, 4);
        ASSERT_GE(n, 1);
        ASSERT_LT(n, 4);
        sawTop |= n == 3;
    }
    EXPECT_GE(lo, 2.0f);
    EXPECT_LE(hi, 3.0f);
    EXPECT_TRUE(sawTop);
    EXPECT_FLOAT_EQ(random::Range(5.0f, 5.0f), 5.0f);
}

// A reversed span such as (3, 1) counts as empty too and gives its first argument.
TEST(Random, EmptyIntRangeReturnsTheLowerBound) {
    TestWorld w;
    EXPECT_EQ(random::Range(3, 3), 3);
    EXPECT_EQ(random::Range(3, 1), 3);
}

TEST(Random, PointsInsideTheUnitCircleAndSeedingRepeats) {
    TestWorld w;
    for (int i = 0; i < 1000; ++i) EXPECT_LE(glm::length(random::InsideUnitCircle()), 1.0f);
    random::Seed(7);
    float a = random::Value();
    int b = random::Range(0, 1000);
    // The same seed must replay the float and then the int exactly, so the draws are repeated in
    // the same order.
    random::Seed(7);
    EXPECT_EQ(a, random::Value());
    EXPECT_EQ(b, random::Range(0, 1000));
}
