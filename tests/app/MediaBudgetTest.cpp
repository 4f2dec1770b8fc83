// The images and sounds loaded are counted at the size they decode to, against one budget each,
// before they are decoded: a material, an atlas or a sound that would pass it is refused, in
// play and in the content check alike, naming the file, the image or sound and the budget.
#include <gtest/gtest.h>

#include <stb/stb_image_write.h>

#include <sstream>

#include "app/GameTypes.h"
#include "content/Content.h"
#include "content/TempAssets.h"
#include "core/TestWorld.h"

using eng::testing::TempAssets;

namespace {

/// A PNG of `side` x `side` grey pixels (a few kilobytes: it compresses well).
std::string GreyPng(int side) {
    std::vector<uint8_t> rgba(size_t(side) * side * 4, 128);
    std::string png;
    stbi_write_png_to_func(
        [](void* out, void* data, int n) {
            static_cast<std::string*>(out)->append(static_cast<char*>(data), n);
        },
        &png, side, side, 4, rgba.data(), side * 4);
    return png;
}

/// A recipe that renders to `seconds` of 44.1 kHz mono sound.
std::string Tone(double seconds) {
    return R"({"layers": [{"type": "tone", "frequency": 440, "length": )" +
           std::to_string(seconds) + "}]}";
}

struct MediaCase {
    const char* name;
    TempAssets::Files files;
    std::vector<std::string> loads;  ///< loaded in order; the last one must be refused
    const char* budget;
    const char* file;  ///< the file the refusal names
    const char* what;  ///< and what in it
};

class MediaBudget : public ::testing::Test {
  protected:
    void SetUp() override { app::RegisterAllTypes(); }
    eng::TestWorld w;
};

TEST_F(MediaBudget, TheLastImageOrSoundPastItsBudgetIsRefusedInPlayAndInTheCheck) {
    const std::string png = GreyPng(1024);  // 4 MiB decoded
    const std::vector<MediaCase> cases = {
        {"a third 4 MiB texture past a budget of 10 MiB",
         {{"textures/a.png", png},
          {"materials/m1.material.json", R"({"mainTexture": "textures/a.png"})"},
          {"materials/m2.material.json", R"({"mainTexture": "textures/a.png"})"},
          {"materials/m3.material.json", R"({"mainTexture": "textures/a.png"})"}},
         {"materials/m1.material.json", "materials/m2.material.json", "materials/m3.material.json"},
         "budget imageBytes",
         "materials/m3.material.json",
         "the image 'textures/a.png' decodes to 4.0 MiB"},
        {"an atlas image after two textures",
         {{"textures/a.png", png},
          {"materials/m1.material.json", R"({"mainTexture": "textures/a.png"})"},
          {"materials/m2.material.json", R"({"mainTexture": "textures/a.png"})"},
          {"textures/s.atlas.json", R"({"image": "a.png", "sprites": []})"}},
         {"materials/m1.material.json", "materials/m2.material.json", "textures/s.atlas.json"},
         "budget imageBytes",
         "textures/s.atlas.json",
         "the image 'a.png'"},
        {"a third ten-second sound past a budget of 2 MiB",
         {{"sounds/a.json", Tone(10)}, {"sounds/b.json", Tone(10)}, {"sounds/c.json", Tone(10)}},
         {"sounds/a.json", "sounds/b.json", "sounds/c.json"},
         "budget audioBytes",
         "sounds/c.json",
         "the sound decodes to 0.8 MiB"},
    };
    w.engine().budgets().imageBytes = int64_t(10) << 20;
    w.engine().budgets().audioBytes = int64_t(2) << 20;
    for (const MediaCase& c : cases) {
        SCOPED_TRACE(c.name);
        TempAssets tmp(c.files);
        eng::content::AssetDatabase db(tmp.root());
        for (size_t i = 0; i + 1 < c.loads.size(); ++i) {
            std::string error;
            EXPECT_NE(db.Load(c.loads[i], &error), nullptr) << error;
        }
        std::string error;
        EXPECT_EQ(db.Load(c.loads.back(), &error), nullptr);
        EXPECT_NE(error.find(c.budget), std::string::npos) << error;
        EXPECT_NE(error.find(tmp.root() + "/" + c.file), std::string::npos) << error;
        EXPECT_NE(error.find(c.what), std::string::npos) << error;
        // The check loads the same files against the same budgets.
        std::ostringstream report;
        EXPECT_EQ(eng::content::CheckAll(tmp.root(), report), 1);
        EXPECT_NE(report.str().find(c.budget), std::string::npos) << report.str();
    }
}

TEST_F(MediaBudget, WithinTheBudgetEverythingLoadsAndIsCounted) {
    TempAssets tmp({{"textures/a.png", GreyPng(64)},
                    {"materials/m.material.json", R"({"mainTexture": "textures/a.png"})"},
                    {"sounds/a.json", Tone(1)}});
    eng::content::AssetDatabase db(tmp.root());
    std::string error;
    ASSERT_NE(db.Load("materials/m.material.json", &error), nullptr) << error;
    ASSERT_NE(db.Load("sounds/a.json", &error), nullptr) << error;
    EXPECT_EQ(db.imageBytes(), 64 * 64 * 4);
    EXPECT_EQ(db.audioBytes(), (44100 + 1) * 2);
}

}  // namespace
