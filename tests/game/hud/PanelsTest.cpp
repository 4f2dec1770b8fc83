// The end-of-level panels, the motivation line and the floating text.
#include <gtest/gtest.h>

#include "audio/AudioSource.h"
#include "core/TestWorld.h"
#include "hud/FloatingText.h"
#include "hud/LevelClearedPanel.h"
#include "hud/MotivationTextController.h"
#include "motion/Animator.h"
#include "render/Camera.h"
#include "ui/RectTransform.h"
#include "ui/Text.h"
#include "ui/Text3D.h"

using namespace eng;

namespace {

// Checks what the end-of-level texts say and which way floating text faces, on objects built in
// code. This helper makes a text on a RectTransform, and the tests wire such texts into the panel
// or the motivation controller before calling it. Random choices are tested by drawing many times
// and comparing the set of lines seen. The camera test steps the world instead, because the facing
// is updated per frame.
ui::Text& UiText(TestWorld& w, const char* name) {
    return *w.engine()
                .CreateObject(name, nullptr, &ComponentTypeOf<ui::RectTransform>())
                .AddComponent<ui::Text>();
}

}  // namespace

TEST(LevelClearedPanel, SetCoinsFillsBothTexts) {
    TestWorld w;
    auto* panel = w.Create("Panel").AddComponent<LevelClearedPanel>();
    panel->coinText = &UiText(w, "Total");
    panel->coinWonText = &UiText(w, "Won");
    panel->SetCoins(120, 15);
    EXPECT_EQ(panel->coinText->text, "120");
    EXPECT_EQ(panel->coinWonText->text, "<sprite=0> 15+");
    EXPECT_EQ(panel->prevCoins, 120);
    EXPECT_EQ(panel->currLevelCoins, 15);
}

TEST(LevelClearedPanel, AnyMotivationLineCanBePicked) {
    TestWorld w;
    auto* panel = w.Create("Panel").AddComponent<LevelClearedPanel>();
    panel->motivationText = &UiText(w, "Line");
    panel->motivationTexts = {"Nice!", "Great!", "Superb!"};
    std::set<std::string> seen;
    // If the three lines are equally likely, the chance of missing one in 200 picks is about 3 *
    // (2/3)^200, far too small to make the test flicker.
    for (int i = 0; i < 200; ++i) {
        panel->PickMotivationText();
        seen.insert(panel->motivationText->text);
    }
    EXPECT_EQ(seen.size(), 3u);
}

TEST(MotivationTextController, NeverShowsTheLastLine) {
    TestWorld w;
    GameObject& game = w.Create("Game");
    ui::Text& line = UiText(w, "Line");
    line.gameObject().AddComponent<Animator>();
    // Hidden beforehand, so the last expectation shows that Show turns the object on.
    line.gameObject().SetActive(false);
    auto* mtc = game.AddComponent<MotivationTextController>();
    mtc->text = &line;
    mtc->texts = {"Nice!", "Great!", "Superb!"};
    w.Step();
    EXPECT_NE(game.GetComponent<AudioSource>(), nullptr) << "a source of its own is added";
    std::set<std::string> seen;
    for (int i = 0; i < 200; ++i) {
        mtc->Show();
        seen.insert(line.text);
    }
    EXPECT_EQ(seen, (std::set<std::string>{"Nice!", "Great!"}));
    EXPECT_TRUE(line.gameObject().activeSelf());
}

TEST(FloatingText, FacesAwayFromTheCameraEveryFrame) {
    TestWorld w;
    GameObject& cam = w.Create("Camera");
    cam.SetTag("MainCamera");
    cam.AddComponent<Camera>();
    GameObject& textObject = w.Create("Plus");
    textObject.AddComponent<ui::Text3D>();
    textObject.AddComponent<FloatingText>();
    textObject.transform().SetPosition({-5, 0, 5});
    w.Step();
    // The direction runs from the camera to the text: (-5, 0, 5) minus the origin. After the
    // camera moves to (0, 0, 10) it becomes (-5, 0, -5).
    Vec3 expected = glm::normalize(Vec3(-5, 0, 5));
    EXPECT_NEAR(glm::distance(textObject.transform().forward(), expected), 0.0f, 1e-4f);
    cam.transform().SetPosition({0, 0, 10});
    w.Step();
    EXPECT_NEAR(glm::distance(textObject.transform().forward(), glm::normalize(Vec3(-5, 0, -5))), 0.0f, 1e-4f);
}
