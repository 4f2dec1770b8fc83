// Every ease: its end points, a middle value, and its name round trip.
#include <gtest/gtest.h>

#include "motion/Ease.h"

namespace eng {
namespace {

struct EaseCase {
    Ease ease;
    float atHalf;
};

// Middle values worked out by hand from the curves' definitions.
const EaseCase kCases[] = {
    {Ease::Linear, 0.5f},       {Ease::InQuad, 0.25f},         {Ease::OutQuad, 0.75f},
    {Ease::InOutQuad, 0.5f},    {Ease::InCubic, 0.125f},       {Ease::OutCubic, 0.875f},
    {Ease::InOutCubic, 0.5f},   {Ease::InSine, 0.2928932f},    {Ease::OutSine, 0.7071068f},
    {Ease::InOutSine, 0.5f},    {Ease::InBack, -0.0876975f},   {Ease::OutBack, 1.0876975f},
    {Ease::InOutBack, 0.5f},    {Ease::InElastic, -0.015625f}, {Ease::OutElastic, 1.015625f},
    {Ease::InOutElastic, 0.5f}, {Ease::InBounce, 0.234375f},   {Ease::OutBounce, 0.765625f},
    {Ease::InOutBounce, 0.5f},  {Ease::Default, 0.75f},
};

TEST(Ease, EndPointsAndMiddle) {
    for (const EaseCase& c : kCases) {
        SCOPED_TRACE(std::string(ease::Name(c.ease)));
        EXPECT_FLOAT_EQ(ease::Evaluate(c.ease, 0.0f), 0.0f);
        EXPECT_FLOAT_EQ(ease::Evaluate(c.ease, 1.0f), 1.0f);
        EXPECT_NEAR(ease::Evaluate(c.ease, 0.5f), c.atHalf, 1e-5f);
        // Close to the ends the curve joins its end values (no jump at 0 or 1).
        EXPECT_NEAR(ease::Evaluate(c.ease, 1e-4f), 0.0f, 5e-3f);
        EXPECT_NEAR(ease::Evaluate(c.ease, 1.0f - 1e-4f), 1.0f, 5e-3f);
    }
}

TEST(Ease, QuarterPointsSeparateInFromOut) {
    // In-eases lag the linear progress early on; out-eases lead it.
    for (Ease in : {Ease::InQuad, Ease::InCubic, Ease::InSine})
        EXPECT_LT(ease::Evaluate(in, 0.25f), 0.25f);
    for (Ease out : {Ease::OutQuad, Ease::OutCubic, Ease::OutSine})
        EXPECT_GT(ease::Evaluate(out, 0.25f), 0.25f);
    EXPECT_NEAR(ease::Evaluate(Ease::InOutCubic, 0.25f), 0.0625f, 1e-6f);
    EXPECT_NEAR(ease::Evaluate(Ease::OutBounce, 0.25f), 0.4726563f, 1e-5f);
}

TEST(Ease, NamesRoundTrip) {
    for (int i = 0; i < static_cast<int>(Ease::Count); ++i) {
        Ease e = static_cast<Ease>(i), back = Ease::Linear;
        ASSERT_TRUE(ease::Parse(ease::Name(e), back)) << ease::Name(e);
        EXPECT_EQ(back, e);
    }
    Ease out;
    EXPECT_FALSE(ease::Parse("OutQuint", out));
}

}  // namespace
}  // namespace eng
