// The HUD sprite atlas: the committed files match what the tool draws, every region the HUD
// needs is there, and broken indexes are refused with a reason.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <unistd.h>

#include "ui/Sprite.h"

namespace eng::ui {
namespace {

// Checks the committed atlas against a freshly drawn one and against the list of sprites the HUD
// asks for, then feeds the loader faulty indexes. The asset paths are relative, so the tests must
// run from the folder that contains assets. The fresh index has to match byte for byte, while the
// pixels get a small tolerance. The faulty cases share one parameterised test, which writes an
// index beside a copy of the real image and searches the exception text.
std::string ReadAll(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

TEST(SpriteAtlasFiles, CommittedAtlasIsWhatTheToolDraws) {
    std::filesystem::path out = std::filesystem::path(::testing::TempDir()) / "atlas_check";
    std::filesystem::create_directories(out);
    std::string cmd = std::string(MH_ATLAS_TOOL) + " " + out.string() + " > /dev/null";
    // The folder may still hold an atlas from an earlier run, so a failing tool has to stop the
    // test before anything is compared.
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    EXPECT_EQ(ReadAll(out / "ui.atlas.json"), ReadAll("assets/sprites/ui.atlas.json"))
        << "run atlas_tool assets/sprites and commit the result";
    // Pixels within a step of rounding: other compilers and flags may round a few differently.
    auto fresh = SpriteAtlas::Load((out / "ui.atlas.json").string());
    auto committed = SpriteAtlas::Load("assets/sprites/ui.atlas.json");
    // The loop below indexes both arrays by the size of the first, so unequal sizes must stop the
    // test here.
    ASSERT_EQ(fresh->pixels().size(), committed->pixels().size());
    // Counts single channel values, not whole pixels: 200 against 202 passes, 200 against 203 is
    // counted.
    int off = 0;
    for (size_t i = 0; i < fresh->pixels().size(); ++i)
        off += std::abs(int(fresh->pixels()[i]) - int(committed->pixels()[i])) > 2;
    EXPECT_EQ(off, 0);
}

TEST(SpriteAtlasFiles, HoldsEveryHudSprite) {
    auto atlas = SpriteAtlas::Load("assets/sprites/ui.atlas.json");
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
                // Rows follow one another with four bytes a pixel. With a width of 512, a region
                // at (10, 3) and x = 2, y = 1, this gives (4 * 512 + 12) * 4 = 8240, and the alpha
                // is at 8243.
                size_t i = ((static_cast<size_t>(s->position.y) + y) * atlas->width() +
                            s->position.x + x) *
                           4;
                opaque += atlas->pixels()[i + 3] > 200;
            }
        EXPECT_GT(opaque, 50) << name;
    }
    ASSERT_GE(atlas->sheetSize(), 1);
    EXPECT_EQ(atlas->SheetSprite(0)->name, "coin");
    // One before the first entry and one past the last both give null, so callers can step off
    // either end.
    EXPECT_EQ(atlas->SheetSprite(-1), nullptr);
    EXPECT_EQ(atlas->SheetSprite(atlas->sheetSize()), nullptr);
    EXPECT_TRUE(atlas->Find("panel")->hasBorder());
}

// The name becomes part of the test's name and of its folder, so it may hold only letters and
// digits. The message is a fragment of the expected error, not its full text.
struct BrokenCase {
    const char* name;
    const char* json;
    const char* message;
};

class BrokenAtlas : public ::testing::TestWithParam<BrokenCase> {};

TEST_P(BrokenAtlas, IsRefusedWithTheReason) {
    // Each case runs as its own process, in parallel: each needs a folder of its own.
    std::filesystem::path dir = std::filesystem::path(::testing::TempDir()) /
                                ("broken_atlas_" + std::string(GetParam().name) + "_" +
                                 std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    // With a real image in place, the region and sheet cases fail because of their index and not
    // because the picture is missing.
    std::filesystem::copy_file("assets/sprites/ui.png", dir / "ui.png",
                               std::filesystem::copy_options::overwrite_existing);
    std::ofstream(dir / "x.atlas.json") << GetParam().json;
    try {
        SpriteAtlas::Load((dir / "x.atlas.json").string());
        FAIL() << "accepted";
    } catch (const std::runtime_error& e) {
        // The error has to name the index file as well as the reason. An exception of another type
        // is not caught here and fails the test.
        EXPECT_NE(std::string(e.what()).find("x.atlas.json"), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find(GetParam().message), std::string::npos) << e.what();
    }
}

// RegionOutside ends at x = 1000 + 100 = 1100, so it relies on ui.png being narrower than that. If
// the atlas grows, this case needs a larger x.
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
