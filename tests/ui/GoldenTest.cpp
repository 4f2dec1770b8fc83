// The HUD showcase drawn offscreen at two screen sizes, compared with stored images: the same
// layout scaled from the 1080x1920 reference. MH_UPDATE_GOLDEN=1 rewrites the stored images
// (look at them before committing).
#include <gtest/gtest.h>
#include <stb_image.h>
#include <stb_image_write.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "core/TestWorld.h"
#include "render/Display.h"
#include "render/Renderer.h"
#include "support/SourcePath.h"
#include "ui/HudShowcase.h"

namespace eng::ui {
namespace {

// One test parameter. The flag comes last with a default, so a desktop GL entry lists only the
// width and height.
struct Size {
    int w, h;
    bool gles = false;  ///< an OpenGL ES 3 context, as phones use
};

class HudGolden : public ::testing::TestWithParam<Size> {};

TEST_P(HudGolden, ShowcaseMatchesTheStoredImage) {
    const Size size = GetParam();
    const std::string name =
        "hud_" + std::to_string(size.w) + "x" + std::to_string(size.h) + ".png";
    const std::string golden = mh::SourcePath("tests/fixtures/ui/" + name);
    // Only the name of the kept frame carries the context prefix. The GL and GLES runs at 540x960
    // compare with the same stored image, yet their differing frames do not overwrite each other.
    const std::string actualName = (size.gles ? "gles_" : "gl_") + name;
    TestWorld world;
    render::DisplayConfig cfg;
    cfg.mode = render::DisplayMode::Offscreen;
    cfg.width = size.w;
    cfg.height = size.h;
    cfg.gles = size.gles;
    ASSERT_TRUE(render::Install(world.engine(), cfg));
    RegisterHudShowcaseScene();
    world.Load("HudShowcase");
    world.Step(3);

    std::vector<uint8_t> rgba;
    int w = 0, h = 0;
    ASSERT_TRUE(render::Renderer::Get().ReadFrame(rgba, w, h));
    ASSERT_EQ(w, size.w);
    ASSERT_EQ(h, size.h);
    const char* update = std::getenv("MH_UPDATE_GOLDEN");
    // Only the GL runs may rewrite, so a GLES frame never becomes the reference. The skip also
    // ends the run here, before the new file is compared with itself.
    if (update && std::string(update) == "1" && !size.gles) {
        ASSERT_TRUE(stbi_write_png(golden.c_str(), w, h, 4, rgba.data(), w * 4));
        GTEST_SKIP() << "golden image rewritten";
    }
    int gw = 0, gh = 0, n = 0;
    // Four channels are forced so that both buffers share the p * 4 + c indexing. The size checks
    // below must pass before the loop, which reads both buffers by the frame's pixel count.
    uint8_t* expected = stbi_load(golden.c_str(), &gw, &gh, &n, 4);
    ASSERT_NE(expected, nullptr) << "missing " << golden;
    ASSERT_EQ(gw, w);
    ASSERT_EQ(gh, h);
    size_t far = 0;
    double sum = 0;
    const size_t pixels = static_cast<size_t>(w) * h;
    for (size_t p = 0; p < pixels; ++p) {
        int worst = 0;
        for (int c = 0; c < 3; ++c) {
            int d = std::abs(int(rgba[p * 4 + c]) - int(expected[p * 4 + c]));
            sum += d;
            worst = std::max(worst, d);
        }
        // A pixel counts once, by its worst colour channel. Differences of 10, 30 and 5 add 45 to
        // the sum and one far pixel; alpha is not compared.
        far += worst > 24;
    }
    stbi_image_free(expected);
    const double meanAbs = sum / (pixels * 3.0);
    const double farShare = static_cast<double>(far) / pixels;
    // The frame is kept in the temporary folder only when it differs, to be looked at.
    std::string actual = "(not kept: it matches)";
    // The negation of the two checks below, so a frame is written exactly when one of them fails.
    // The mean catches a slight change everywhere, the share a strong one in a small place: at
    // 540x960, 1037 far pixels of 518400 are enough.
    if (meanAbs >= 1.0 || farShare >= 0.002) {
        actual = ::testing::TempDir() + actualName;
        stbi_write_png(actual.c_str(), w, h, 4, rgba.data(), w * 4);
    }
    EXPECT_LT(meanAbs, 1.0) << "actual image: " << actual;
    EXPECT_LT(farShare, 0.002) << "actual image: " << actual;
}

INSTANTIATE_TEST_SUITE_P(Sizes, HudGolden,
                         ::testing::Values(Size{540, 960}, Size{1080, 1920}, Size{540, 960, true}),
                         [](const auto& info) {
                             // The suffix is needed because two entries share 540x960 and gtest
                             // wants unique names.
                             return std::to_string(info.param.w) + "x" +
                                    std::to_string(info.param.h) +
                                    (info.param.gles ? "GLES" : "GL");
                         });

}  // namespace
}  // namespace eng::ui
