// The showcase scene file drawn offscreen on GL and on GLES, compared with the stored image.
// MH_UPDATE_GOLDEN=1 rewrites the stored image from the GL run (look at it before committing).
#include <gtest/gtest.h>
#include <stb/stb_image.h>
#include <stb/stb_image_write.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "content/Content.h"
#include "core/GameObject.h"
#include "core/Scene.h"
#include "core/TestWorld.h"
#include "render/Display.h"
#include "render/InstancedField.h"
#include "render/Renderer.h"
#include "render/Showcase.h"
#include "support/SourcePath.h"

namespace eng::render {
namespace {

const std::string kGolden = mh::SourcePath("tests/fixtures/render/showcase_540x960.png");

struct Diff {
    double meanAbs = 0;   // mean absolute channel difference, 0..255
    double farShare = 0;  // share of pixels with a channel off by more than 24
};

Diff Compare(const std::vector<uint8_t>& a, const uint8_t* b, size_t pixels) {
    Diff d;
    size_t far = 0;
    double sum = 0;
    for (size_t p = 0; p < pixels; ++p) {
        int worst = 0;
        for (int c = 0; c < 3; ++c) {
            int delta = std::abs(int(a[p * 4 + c]) - int(b[p * 4 + c]));
            sum += delta;
            worst = std::max(worst, delta);
        }
        if (worst > 24) ++far;
    }
    d.meanAbs = sum / (pixels * 3.0);
    d.farShare = static_cast<double>(far) / pixels;
    return d;
}

class GoldenImage : public ::testing::TestWithParam<bool> {};

TEST_P(GoldenImage, ShowcaseMatchesTheStoredImage) {
    TestWorld world;
    DisplayConfig cfg;
    cfg.mode = DisplayMode::Headless;
    cfg.width = 540;
    cfg.height = 960;
    ASSERT_TRUE(Install(world.engine(), cfg));
    content::Install(world.engine(), mh::SourcePath("assets"));
    RegisterShowcaseScene();
    world.Load("Showcase");
    GameObject* field = scenes::Active().Find("Instanced Field");
    ASSERT_NE(field, nullptr);
    ASSERT_EQ(field->GetComponent<InstancedField>()->matrices().size(), size_t(kShowcaseProps));
    // Simulate without a device until the burst is in the air, then draw one frame: software
    // rendering of the field is slow, and only the last frame is compared. The frames before
    // count as seen, so their particles are made.
    world.engine().SetFramesDrawnQuery([] { return true; });
    world.Step(24);
    cfg.mode = DisplayMode::Offscreen;
    cfg.gles = GetParam();
    ASSERT_TRUE(Renderer::Get().Open(cfg));
    world.Step();

    std::vector<uint8_t> rgba;
    int w = 0, h = 0;
    ASSERT_TRUE(Renderer::Get().ReadFrame(rgba, w, h));
    ASSERT_EQ(w, 540);
    ASSERT_EQ(h, 960);
    const char* update = std::getenv("MH_UPDATE_GOLDEN");
    if (update && std::string(update) == "1" && !GetParam()) {
        ASSERT_TRUE(stbi_write_png(kGolden.c_str(), w, h, 4, rgba.data(), w * 4));
        GTEST_SKIP() << "golden image rewritten";
    }
    int gw = 0, gh = 0, n = 0;
    stbi_set_flip_vertically_on_load(0);
    uint8_t* golden = stbi_load(kGolden.c_str(), &gw, &gh, &n, 4);
    ASSERT_NE(golden, nullptr) << "missing " << kGolden;
    ASSERT_EQ(gw, w);
    ASSERT_EQ(gh, h);
    Diff d = Compare(rgba, golden, static_cast<size_t>(w) * h);
    stbi_image_free(golden);
    // The frame is kept in the temporary folder only when it differs, to be looked at.
    std::string actualPath = "(not kept: it matches)";
    if (d.meanAbs >= 1.0 || d.farShare >= 0.002) {
        actualPath = ::testing::TempDir() + (GetParam() ? "showcase_gles.png" : "showcase_gl.png");
        stbi_write_png(actualPath.c_str(), w, h, 4, rgba.data(), w * 4);
    }
    EXPECT_LT(d.meanAbs, 1.0) << "actual image: " << actualPath;
    EXPECT_LT(d.farShare, 0.002) << "actual image: " << actualPath;
}

INSTANTIATE_TEST_SUITE_P(Contexts, GoldenImage, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "GLES" : "GL"; });

}  // namespace
}  // namespace eng::render
