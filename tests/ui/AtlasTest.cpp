// The HUD sprite atlas: the committed files match what the tool draws, every region the HUD
// needs is there, and broken indexes are refused with a reason.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "support/SourcePath.h"
#include "support/TempDir.h"
#include "ui/Sprite.h"

namespace eng::ui {
namespace {

// Draws the atlas afresh into a scratch folder, then compares the index text exactly and the
// pixels with a small tolerance.
TEST(SpriteAtlasFiles, CommittedAtlasIsWhatTheToolDraws) {
    mh::TempDir out("mh_atlas_check");
    std::string cmd = std::string(MH_ATLAS_TOOL) + " " + out.path() + " > /dev/null";
    // Fatal, because without the tool's output there is nothing to compare.
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    const std::string committedIndex = mh::SourcePath("assets/sprites/ui.atlas.json");
    EXPECT_EQ(mh::ReadText(out / "ui.atlas.json"), mh::ReadText(committedIndex))
        << "run atlas_tool assets/sprites and commit the result";
    // Pixels within a step of rounding: other compilers and flags may round a few differently.
    auto fresh = SpriteAtlas::Load(out / "ui.atlas.json");
    auto committed = SpriteAtlas::Load(committedIndex);
    // Must hold before the loop, which indexes both buffers by the size of the fresh one.
    ASSERT_EQ(fresh->pixels().size(), committed->pixels().size());
    // Counts channel values, not whole pixels: a difference of 2 passes, while 3 counts as off.
    int off = 0;
    for (size_t i = 0; i < fresh->pixels().size(); ++i)
        off += std::abs(int(fresh->pixels()[i]) - int(committed->pixels()[i])) > 2;
    EXPECT_EQ(off, 0);
}

TEST(SpriteAtlasFiles, HoldsEveryHudSprite) {
    auto atlas = SpriteAtlas::Load(mh::SourcePath("assets/sprites/ui.atlas.json"));
    for (const char* name :
         {"coin", "emoji_happy", "emoji_laugh", "emoji_cool", "emoji_love", "tick", "ring", "hand",
          "dot", "arrow_left", "arrow_right", "arrow_up", "arrow_down", "panel", "panel_frame",
          "button", "pill", "circle", "star"}) {
        const Sprite* s = atlas->Find(name);
        ASSERT_NE(s, nullptr) << name;
        EXPECT_GT(s->size.x, 0) << name;
        // Not blank: some pixel of the region is opaque.
        int opaque = 0;
        for (int y = 0; y < static_cast<int>(s->size.y); ++y)
            for (int x = 0; x < static_cast<int>(s->size.x); ++x) {
                // Rows are stored one after another with four values a pixel, alpha last. In an
                // atlas 100 wide, the first pixel of a region at (10, 2) starts at (2 * 100 + 10)
                // * 4 = 840, with its alpha at 843.
                size_t i = ((static_cast<size_t>(s->position.y) + y) * atlas->width() +
                            s->position.x + x) *
                           4;
                opaque += atlas->pixels()[i + 3] > 200;
            }
        // A few stray solid pixels are not enough: more than 50 must have an alpha above 200.
        EXPECT_GT(opaque, 50) << name;
    }
    ASSERT_GE(atlas->sheetSize(), 1);
    EXPECT_EQ(atlas->SheetSprite(0)->name, "coin");
    // An index just outside either end gives null instead of a sprite.
    EXPECT_EQ(atlas->SheetSprite(-1), nullptr);
    EXPECT_EQ(atlas->SheetSprite(atlas->sheetSize()), nullptr);
    EXPECT_TRUE(atlas->Find("panel")->hasBorder());
}

// The name becomes part of the test's name, so GoogleTest needs it unique and made of letters and
// digits. The message is a piece of the expected error text, not all of it.
struct BrokenCase {
    const char* name;
    const char* json;
    const char* message;
};

class BrokenAtlas : public ::testing::TestWithParam<BrokenCase> {};

TEST_P(BrokenAtlas, IsRefusedWithTheReason) {
    mh::TempDir dir("mh_broken_atlas");
    // The real image lies beside the index, so cases that name ui.png fail on their sprites or
    // sheet and not on a missing image.
    std::filesystem::copy_file(mh::SourcePath("assets/sprites/ui.png"), dir / "ui.png");
    mh::WriteText(dir / "x.atlas.json", GetParam().json);
    try {
        SpriteAtlas::Load(dir / "x.atlas.json");
        FAIL() << "accepted";
    } catch (const std::runtime_error& e) {
        // The error has to name the index file as well as the reason. An exception that is not a
        // std::runtime_error is not caught here and fails the test.
        EXPECT_NE(std::string(e.what()).find("x.atlas.json"), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find(GetParam().message), std::string::npos) << e.what();
    }
}

// Each index goes one step further than a plain syntax error. RegionOutside spans x from 1000 to
// 1100, past the image's edge. UnknownSheetEntry names "coin", which the shipped atlas has, but
// this index lists no sprites.
INSTANTIATE_TEST_SUITE_P(
    Cases, BrokenAtlas,
    ::testing::Values(
        BrokenCase{"NotJson", "{", "parse error"},
        BrokenCase{"NoImage", "{\"sprites\": []}", "\"image\""},
        BrokenCase{"MissingImage", "{\"image\": \"nope.png\"}", "cannot read the image"},
        BrokenCase{"RegionOutside",
                   "{\"image\": \"ui.png\", \"sprites\": [{\"name\": \"a\", \"x\": 1000, "
                   "\"y\": 0, \"w\": 100, \"h\": 10}]}",
                   "sprites[0] lies outside"},
        BrokenCase{"RegionWithoutName",
                   "{\"image\": \"ui.png\", \"sprites\": [{\"x\": 0, \"y\": 0, "
                   "\"w\": 1, \"h\": 1}]}",
                   "sprites[0]"},
        BrokenCase{"UnknownSheetEntry", "{\"image\": \"ui.png\", \"sheet\": [\"coin\"]}",
                   "sheet[0] names no sprite"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace eng::ui
