// Mip levels made on the CPU: each texel the rounded mean of the 2x2 it covers.
#include <gtest/gtest.h>

#include <vector>

#include "render/ImageDecode.h"

namespace eng::render {
namespace {

struct HalveRow {
    const char* name;
    int width, height;
    std::vector<uint8_t> red;  // the red channel, row by row (the others follow it)
    int outWidth, outHeight;
    std::vector<uint8_t> expected;
};

class Halving : public ::testing::TestWithParam<HalveRow> {};

TEST_P(Halving, AveragesTwoByTwoWithRounding) {
    const HalveRow& row = GetParam();
    std::vector<uint8_t> rgba;
    for (uint8_t r : row.red) rgba.insert(rgba.end(), {r, uint8_t(255 - r), r, 255});
    std::vector<uint8_t> out;
    int w = 0, h = 0;
    HalveImage(rgba.data(), row.width, row.height, out, w, h);
    ASSERT_EQ(w, row.outWidth);
    ASSERT_EQ(h, row.outHeight);
    ASSERT_EQ(out.size(), static_cast<size_t>(w * h * 4));
    for (size_t i = 0; i < row.expected.size(); ++i) {
        EXPECT_EQ(out[i * 4], row.expected[i]) << "texel " << i;
        EXPECT_EQ(out[i * 4 + 3], 255);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, Halving,
    ::testing::Values(
        HalveRow{"square", 2, 2, {0, 1, 2, 3}, 1, 1, {2}},  // 6 / 4 = 1.5 rounds up
        HalveRow{"rows", 4, 2, {0, 4, 8, 12, 0, 4, 8, 12}, 2, 1, {2, 10}},
        HalveRow{
            "odd width", 3, 2, {10, 20, 90, 10, 20, 90}, 1, 1, {15}},    // the last column left out
        HalveRow{"one row", 4, 1, {0, 100, 200, 255}, 2, 1, {50, 228}},  // the row repeats
        HalveRow{"one texel", 1, 1, {77}, 1, 1, {77}}),
    [](const auto& info) {
        std::string n = info.param.name;
        for (char& c : n)
            if (c == ' ') c = '_';
        return n;
    });

}  // namespace
}  // namespace eng::render
