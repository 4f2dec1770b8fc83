// Filled and sliced image geometry: which part of the rectangle a fill covers.
#include <gtest/gtest.h>

#include <cmath>

#include "ui/FillGeometry.h"

namespace eng::ui {
namespace {

struct Coverage {
    float area = 0;
    Vec2 min{1e9f}, max{-1e9f};
};

Coverage Measure(const DrawList& d) {
    Coverage c;
    for (size_t i = 0; i + 2 < d.indices.size(); i += 3) {
        Vec2 a = d.vertices[d.indices[i]].position, b = d.vertices[d.indices[i + 1]].position,
             e = d.vertices[d.indices[i + 2]].position;
        c.area += std::fabs((b.x - a.x) * (e.y - a.y) - (e.x - a.x) * (b.y - a.y)) * 0.5f;
    }
    for (const auto& v : d.vertices)
        c.min = glm::min(c.min, v.position), c.max = glm::max(c.max, v.position);
    return c;
}

struct FillCase {
    const char* name;
    FillSettings fill;
    float areaShare;            // of the unit square
    Vec2 boundsMin, boundsMax;  // of the covered part, in the unit square
};

class FillAmounts : public ::testing::TestWithParam<FillCase> {};

TEST_P(FillAmounts, CoverTheExpectedPartOfTheRectangle) {
    const FillCase& c = GetParam();
    DrawList d;
    // A non-square rectangle: radial sweeps are measured on the unit square, not in degrees.
    Rect r{10, 20, 200, 100};
    AddFilled(d, 0, r, {0, 0}, {1, 1}, c.fill, Color(1));
    Coverage cov = Measure(d);
    EXPECT_NEAR(cov.area / (r.width * r.height), c.areaShare, 1e-4f);
    if (c.areaShare == 0.0f) {
        EXPECT_TRUE(d.vertices.empty());
        return;
    }
    auto toUnit = [&](Vec2 p) { return (p - r.min()) / r.size(); };
    Vec2 mn = toUnit(cov.min), mx = toUnit(cov.max);
    EXPECT_NEAR(mn.x, c.boundsMin.x, 1e-4f);
    EXPECT_NEAR(mn.y, c.boundsMin.y, 1e-4f);
    EXPECT_NEAR(mx.x, c.boundsMax.x, 1e-4f);
    EXPECT_NEAR(mx.y, c.boundsMax.y, 1e-4f);
    // Texture coordinates follow the positions.
    for (const auto& v : d.vertices) {
        EXPECT_NEAR(v.uv.x, toUnit(v.position).x, 1e-4f);
        EXPECT_NEAR(v.uv.y, toUnit(v.position).y, 1e-4f);
    }
}

using M = FillMethod;
INSTANTIATE_TEST_SUITE_P(
    Cases, FillAmounts,
    ::testing::Values(
        FillCase{"HorizontalFromLeft", {M::Horizontal, 0, 0.66f}, 0.66f, {0, 0}, {0.66f, 1}},
        FillCase{"HorizontalFromRight", {M::Horizontal, 1, 0.25f}, 0.25f, {0.75f, 0}, {1, 1}},
        FillCase{"HorizontalEmpty", {M::Horizontal, 0, 0.0f}, 0.0f, {}, {}},
        FillCase{"HorizontalClampedAboveOne", {M::Horizontal, 0, 1.5f}, 1.0f, {0, 0}, {1, 1}},
        FillCase{"VerticalFromBottom", {M::Vertical, 0, 0.5f}, 0.5f, {0, 0}, {1, 0.5f}},
        FillCase{"VerticalFromTop", {M::Vertical, 1, 0.3f}, 0.3f, {0, 0.7f}, {1, 1}},
        FillCase{"RadialTopClockwiseQuarter",
                 {M::Radial360, 2, 0.25f, true},
                 0.25f,
                 {0.5f, 0.5f},
                 {1, 1}},
        FillCase{"RadialTopCounterClockwiseQuarter",
                 {M::Radial360, 2, 0.25f, false},
                 0.25f,
                 {0, 0.5f},
                 {0.5f, 1}},
        FillCase{
            "RadialBottomClockwiseHalf", {M::Radial360, 0, 0.5f, true}, 0.5f, {0, 0}, {0.5f, 1}},
        FillCase{"RadialRightClockwiseEighth",
                 {M::Radial360, 1, 0.125f, true},
                 0.125f,
                 {0.5f, 0},
                 {1, 0.5f}},
        FillCase{"RadialLeftClockwiseThreeQuarters",
                 {M::Radial360, 3, 0.75f, true},
                 0.75f,
                 {0, 0},
                 {1, 1}},
        FillCase{"RadialFull", {M::Radial360, 0, 1.0f, true}, 1.0f, {0, 0}, {1, 1}},
        FillCase{"RadialEmpty", {M::Radial360, 0, 0.0f, true}, 0.0f, {}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SlicedImage, CornersKeepTheirSizeAndTheMiddleStretches) {
    DrawList d;
    Vec4 border(44, 44, 44, 44), uvBorder(0.25f, 0.25f, 0.25f, 0.25f);
    AddSliced(d, 0, Rect{0, 0, 300, 120}, {0, 0}, {1, 1}, border, uvBorder, Color(1));
    ASSERT_EQ(d.vertices.size(), 9u * 4u);
    // Lower-left patch: 44x44 with a quarter of the texture each way.
    EXPECT_EQ(d.vertices[2].position, Vec2(44, 44));
    EXPECT_EQ(d.vertices[2].uv, Vec2(0.25f, 0.25f));
    // Upper-right patch ends at the corner.
    EXPECT_EQ(d.vertices[8 * 4 + 2].position, Vec2(300, 120));
    EXPECT_NEAR(Measure(d).area, 300 * 120, 1e-2f);
}

TEST(SlicedImage, BordersShrinkWhenTheRectangleIsSmallerThanThem) {
    DrawList d;
    AddSliced(d, 0, Rect{0, 0, 40, 200}, {0, 0}, {1, 1}, Vec4(44), Vec4(0.25f), Color(1));
    // Horizontally the borders meet in the middle: no middle column; the corners shrink the
    // same way in both directions, so they stay 20x20 and round.
    EXPECT_EQ(d.vertices.size(), 6u * 4u);
    EXPECT_EQ(d.vertices[2].position, Vec2(20, 20));
    EXPECT_NEAR(Measure(d).area, 40 * 200, 1e-2f);
}

TEST(SlicedImage, FilledSlicedBarKeepsItsRoundStartAndCutsAtTheAmount) {
    DrawList d;
    FillSettings fill{FillMethod::Horizontal, 0, 0.5f};
    AddSlicedFilled(d, 0, Rect{0, 0, 400, 40}, {0, 0}, {1, 1}, Vec4(20), Vec4(0.25f), fill,
                    Color(1));
    Coverage c = Measure(d);
    EXPECT_NEAR(c.area, 200 * 40, 1e-2f);
    EXPECT_NEAR(c.max.x, 200, 1e-3f);
    // The left column is the whole round corner patch; the cut patch's texture stops halfway.
    EXPECT_EQ(d.vertices[2].position, Vec2(20, 20));
    float maxU = 0;
    for (const auto& v : d.vertices) maxU = std::max(maxU, v.uv.x);
    EXPECT_NEAR(maxU, 0.25f + 0.5f * (180.0f / 360.0f), 1e-5f);
}

}  // namespace
}  // namespace eng::ui
