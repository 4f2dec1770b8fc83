// The HUD's bands and what keeps clear of them, in the shipped "Main": how much of the screen the
// top row and the TAP TO PLAY prompt cover, and the panels and the praise line laid out below the
// top row at every screen shape, moved (and the pause window shrunk) only where they would meet it.
#include <gtest/gtest.h>

#include "app/Application.h"
#include "app/GameTypes.h"
#include "core/TestWorld.h"
#include "hud/BelowHudBand.h"
#include "hud/HudBand.h"
#include "platform/PrefsService.h"
#include "render/Screen.h"
#include "ui/RectTransform.h"
#include "ui/UiSystem.h"

using namespace eng;

namespace {

class ShippedHud : public testing::Test {
  protected:
    TestWorld w;
    void SetUp() override {
        scenes::Unregister("Main");
        app::RegisterAllTypes();
        app::Options options;
        options.headless = true;
        app::InstallServices(w.engine(), options);
        prefs::SetInt("level", 0);
        w.Load("Main");
    }
    GameObject& Find(const std::string& path) {
        GameObject* go = w.engine().activeScene().Find(path);
        if (!go) throw std::runtime_error("no object " + path);
        return *go;
    }
    /// Screen rectangle (pixels) of everything `path` draws, its children included.
    ui::Rect Drawn(const std::string& path) {
        float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
        std::function<void(Transform&)> walk = [&](Transform& t) {
            if (!t.gameObject().activeSelf()) return;
            if (auto* r = dynamic_cast<ui::RectTransform*>(&t))
                for (const Vec3& c : r->GetWorldCorners()) {
                    x0 = std::min(x0, c.x), y0 = std::min(y0, c.y);
                    x1 = std::max(x1, c.x), y1 = std::max(y1, c.y);
                }
            for (Transform* child : t.children()) walk(*child);
        };
        walk(Find(path).transform());
        return {x0, y0, x1 - x0, y1 - y0};
    }
};

}  // namespace

TEST_F(ShippedHud, TheBandsCoverTheTopRowAndThePromptAtEveryScreenShape) {
    struct Row {
        int w, h;
        float top, bottom;  ///< expected fractions of the height
    } rows[] = {
        // The top row reaches 278 canvas units down (the level bar's discs), the prompt 260 up;
        // a canvas unit is min(w / 1080, h / 1200) pixels.
        {540, 960, 278 * 0.5f / 960, 260 * 0.5f / 960},
        {1080, 2400, 278.0f / 2400, 260.0f / 2400},
        {1920, 1080, 278 * 0.9f / 1080, 260 * 0.9f / 1080},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.w << "x" << r.h);
        render::SetScreenSize(r.w, r.h);
        w.Step(2);
        EXPECT_NEAR(HudBand::CoveredFraction(HudBand::Edge::Top, r.h), r.top, 0.002f);
        EXPECT_NEAR(HudBand::CoveredFraction(HudBand::Edge::Bottom, r.h), r.bottom, 0.002f);
    }
    // A prompt faded out covers nothing for what asks for the shown bands only.
    Find("Canvas/TapToPlay").SetActive(false);
    EXPECT_EQ(HudBand::CoveredFraction(HudBand::Edge::Bottom, 1080, true), 0.0f);
}

TEST_F(ShippedHud, PanelsAndThePraiseLineLieBelowTheTopRowAndOnTheScreen) {
    const char* elements[] = {"Canvas/PausePanel/Window", "Canvas/PausePanel/Settings",
                              "Canvas/LevelFailedPanel/Panel", "Canvas/MotivationText"};
    const Vec2 laidOut[] = {{0, -20}, {0, -20}, {0, -60}, {0, 380}};  // as the scene file places them
    const char* shown[] = {"Canvas/PausePanel", "Canvas/PausePanel/Settings", "Canvas/LevelFailedPanel",
                           "Canvas/MotivationText"};
    struct Size {
        int w, h;
        bool moved;  ///< the layout as drawn would meet the top row
    } sizes[] = {{540, 960, false}, {1080, 1920, false}, {1080, 2400, false},
                 {1920, 1080, true}, {2400, 1080, true}, {1280, 720, true}};
    for (const Size& s : sizes) {
        SCOPED_TRACE(testing::Message() << s.w << "x" << s.h);
        render::SetScreenSize(s.w, s.h);
        for (const char* path : shown) Find(path).SetActive(true);
        w.Step(30);  // laid out, and the panels' arrival over
        ui::UiSystem::Get().Layout();
        const float bandBottom = s.h * (1.0f - HudBand::CoveredFraction(HudBand::Edge::Top, s.h));
        for (size_t i = 0; i < std::size(elements); ++i) {
            const char* path = elements[i];
            const ui::Rect r = Drawn(path);
            EXPECT_LE(r.yMax(), bandBottom + 0.5f) << path << " meets the top row";
            EXPECT_GE(r.y, -0.5f) << path << " runs off the bottom";
            const auto* rect = static_cast<ui::RectTransform*>(&Find(path).transform());
            BelowHudBand* fit = Find(path).GetComponent<BelowHudBand>();
            ASSERT_NE(fit, nullptr) << path;
            if (!s.moved) {
                EXPECT_EQ(rect->localScale(), Vec3(1.0f)) << path << " keeps its size";
                EXPECT_EQ(rect->anchoredPosition, laidOut[i]) << path << " stays where it was laid out";
            }
        }
        for (const char* path : shown) Find(path).SetActive(false);
        w.Step(1);
    }
}
