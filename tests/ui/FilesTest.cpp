// UI from scene files: rect transforms, images with sprites by reference, texts, buttons whose
// clicks call methods named in the file, and the errors of bad sprite references.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "content/Content.h"
#include "content/Reflect.h"
#include "core/Scene.h"
#include "core/TestWorld.h"
#include "platform/PointerInput.h"
#include "render/Screen.h"
#include "support/SourcePath.h"
#include "support/TempDir.h"
#include "ui/Button.h"
#include "ui/Canvas.h"
#include "ui/Image.h"
#include "ui/RectTransform.h"
#include "ui/Sprite.h"
#include "ui/Text.h"
#include "ui/UiTypes.h"

namespace eng::ui {
namespace {

namespace fs = std::filesystem;

// Stands in for a game script that a scene file can name; the counter shows how many times the
// button's stored call reached it.
class Restarter : public Component {
  public:
    int restarts = 0;
    void RestartLevel() { ++restarts; }
};

// Each test gets its own content folder, holding the real UI atlas and whatever scene the test
// writes. The sprite names used in the tests must therefore exist in that atlas.
class UiFiles : public ::testing::Test {
  protected:
    // Declared before root, whose initialiser reads it; members initialise in declaration order.
    mh::TempDir dir{"mh_ui_files"};
    fs::path root = dir.path();
    // The folders come first because copy_file does not create missing parents; it throws if a
    // copy fails, which fails the test.
    void SetUp() override {
        fs::create_directories(root / "scenes");
        fs::create_directories(root / "sprites");
        for (const char* f : {"ui.png", "ui.atlas.json"})
            fs::copy_file(fs::path(mh::SourcePath("assets/sprites")) / f, root / "sprites" / f);
    }
    // The temporary stream closes at the end of the statement, so the file is complete before a
    // test loads it. Within the fixture this name hides the engine's class, hence eng::Scene in
    // the test below.
    void Scene(const std::string& json) { std::ofstream(root / "scenes/Hud.scene.json") << json; }
};

TEST_F(UiFiles, CanvasImagesTextsAndButtonsComeFromSceneFiles) {
    // Restart sits 400 units below the centre, clear of Bar and Won, which are both centred, so a
    // tap there meets only the button.
    Scene(R"({"objects": [
      {"name": "Game", "components": [{"type": "Restarter"}]},
      {"name": "Canvas", "transform": {"type": "RectTransform"}, "components": [{"type": "Canvas"}],
       "children": [
        {"name": "Coin", "transform": {"type": "RectTransform", "anchorMin": [1, 1], "anchorMax": [1, 1],
                                       "pivot": [1, 1], "anchoredPosition": [-20, -20], "sizeDelta": [96, 96]},
         "components": [{"type": "Image", "sprite": "sprites/ui.atlas.json#coin"},
                        {"type": "Shadow", "effectDistance": [0, -4]}]},
        {"name": "Bar", "transform": {"type": "RectTransform", "sizeDelta": [600, 40]},
         "components": [{"type": "Image", "sprite": "sprites/ui.atlas.json#pill", "imageType": "Filled",
                         "fillMethod": "Horizontal", "fillAmount": 0.66}]},
        {"name": "Won", "transform": {"type": "RectTransform", "sizeDelta": [600, 100]},
         "components": [{"type": "Text", "text": "<sprite=0> 15+", "fontSize": 80, "alignment": "Left",
                         "outlineWidth": 4}]},
        {"name": "Restart", "transform": {"type": "RectTransform", "anchoredPosition": [0, -400],
                                          "sizeDelta": [400, 120]},
         "components": [{"type": "Image", "sprite": "sprites/ui.atlas.json#button", "imageType": "Sliced"},
                        {"type": "Button", "onClick": [{"target": "Game", "component": "Restarter",
                                                        "method": "RestartLevel"}]}]}
       ]}
    ]})");
    TestWorld w;
    // The scene names both the component and its method, so they are registered before the load.
    content::Reflect<Restarter>().Method("RestartLevel", &Restarter::RestartLevel);
    RegisterUiTypes();
    content::Install(w.engine(), root.string());
    // The tap position and the expected corner below are both worked out from this size.
    render::SetScreenSize(1080, 1920);
    w.Load("Hud");
    const log::Level error = log::Level::Error;
    ASSERT_EQ(log::CountContaining("", &error), 0);
    eng::Scene& s = w.engine().activeScene();
    GameObject* coin = s.Find("Canvas/Coin");
    ASSERT_NE(coin, nullptr);
    // A cast to a reference throws if the object got a plain transform, so this also checks the
    // transform type given in the file.
    auto& rt = dynamic_cast<RectTransform&>(coin->transform());
    EXPECT_EQ(rt.anchoredPosition, Vec2(-20, -20));
    ASSERT_NE(coin->GetComponent<Image>()->sprite, nullptr);
    EXPECT_EQ(coin->GetComponent<Image>()->sprite->name, "coin");
    Image& bar = *s.Find("Canvas/Bar")->GetComponent<Image>();
    EXPECT_EQ(bar.imageType, ImageType::Filled);
    EXPECT_FLOAT_EQ(bar.fillAmount, 0.66f);
    Text& won = *s.Find("Canvas/Won")->GetComponent<Text>();
    EXPECT_EQ(won.text, "<sprite=0> 15+");
    EXPECT_EQ(won.alignment, TextAlignment::Left);

    // The click calls the method the file names.
    w.Step();
    input::InputScript tap;
    // The button's centre: half of 1080 across, and 400 below half of 1920, giving (540, 560).
    tap.Tap(0, {540, 960 - 400}, 1);
    input::PointerInput::Get().Play(std::move(tap), true);
    w.Step(3);
    EXPECT_EQ(s.Find("Game")->GetComponent<Restarter>()->restarts, 1);
    // The top-right corner of the coin sits 20 units in from the screen's corner.
    auto corners = rt.GetWorldCorners();
    // Index 2 is the top-right corner. Anchor and pivot are both (1, 1), so it lies at 1080 - 20 =
    // 1060 and 1920 - 20 = 1900.
    EXPECT_NEAR(corners[2].x, 1060, 1e-3f);
    EXPECT_NEAR(corners[2].y, 1900, 1e-3f);
}

// The reference is raw JSON, quotes included, so a case can also pass a number; the message is a
// fragment looked for in the log.
struct BadSprite {
    const char* name;
    const char* reference;
    const char* message;
};

class BadSpriteReference : public UiFiles, public ::testing::WithParamInterface<BadSprite> {};

// The canvas itself is valid, yet it must be absent afterwards: one bad sprite refuses the object,
// not just the image. The fault must be logged exactly once.
TEST_P(BadSpriteReference, RefusesTheSceneNamingTheFault) {
    Scene(std::string(R"({"objects": [{"name": "Canvas", "transform": {"type": "RectTransform"},
      "components": [{"type": "Canvas"}, {"type": "Image", "sprite": )") +
          GetParam().reference + "}]}]}");
    TestWorld w;
    RegisterUiTypes();
    content::Install(w.engine(), root.string());
    w.Load("Hud");
    EXPECT_EQ(w.LogCount(GetParam().message), 1) << GetParam().reference;
    EXPECT_EQ(w.engine().activeScene().Find("Canvas"), nullptr);
}

// The first two cases use the atlas that SetUp copies and differ only after the file name; the
// last names an atlas that was never copied. Case names become part of the test names, so they
// must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadSpriteReference,
    ::testing::Values(
        BadSprite{"NoName", R"("sprites/ui.atlas.json")", "is not a sprite"},
        BadSprite{"UnknownName", R"("sprites/ui.atlas.json#nope")", "has no sprite 'nope'"},
        BadSprite{"NotAString", "12", "a sprite"},
        BadSprite{"MissingAtlas", R"("sprites/none.atlas.json#coin")", "none.atlas.json"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace eng::ui
