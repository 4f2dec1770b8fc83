// A primed generator gives the very numbers an unprimed one gives, from a fresh seed and from
// part way through a block; it only makes its block of words earlier.
#include <gtest/gtest.h>

#include <random>
#include <sstream>

#include "util/PrimedRandom.h"

namespace {

TEST(PrimedRandom, GivesTheSameNumbersAsWithoutPriming) {
    for (const uint32_t seed : {0u, 1u, 5489u, 0xdeadbeefu}) {
        SCOPED_TRACE(seed);
        std::mt19937 plain(seed), primed(seed);
        util::Prime(primed);
        util::Prime(primed);  // twice is once
        for (int i = 0; i < 3 * 624 + 7; ++i) ASSERT_EQ(primed(), plain()) << "number " << i;
        // Part way through a block there is nothing to make ahead: it stays as it was.
        util::Prime(primed);
        for (int i = 0; i < 624; ++i) ASSERT_EQ(primed(), plain()) << "after, number " << i;
    }
}

#if defined(__GLIBCXX__)
// The point of it: the block is made by Prime, not by the first draw. This library's generator
// writes its state with the index of the next word last; a primed one is at its first word.
TEST(PrimedRandom, MakesTheBlockAhead) {
    std::mt19937 g(42);
    std::ostringstream before;
    before << g;
    EXPECT_TRUE(before.str().ends_with(" 624")) << "a seeded generator has its block to make";
    util::Prime(g);
    std::ostringstream after;
    after << g;
    EXPECT_TRUE(after.str().ends_with(" 0"));
}
#endif

}  // namespace
