// UI tweens: canvas-group fades, colours, anchored positions and fills over time, and a tween
// whose element is destroyed ending quietly.
#include <gtest/gtest.h>

#include "UiTestUtil.h"
#include "motion/Tween.h"
#include "ui/CanvasGroup.h"
#include "ui/Image.h"
#include "ui/UiTweens.h"

namespace eng::ui {
namespace {

using namespace eng::ui::testing;

// Runs UI tweens in a simulated world and checks the fields they write half-way, at the end and
// after their element is gone. Both tests build their own world with a canvas and one centred box,
// start tweens, then advance time, since the values only change as the world steps. The two fades
// run side by side without clashing: one writes the group's alpha, the other the alpha of the
// image's colour.
TEST(UiTweens, FadeColourMoveAndFillReachTheirEnds) {
    TestWorld w;
    GameObject& canvas = MakeCanvas(w.engine());
    GameObject& box = MakeBox(w.engine(), "Box", canvas, {0, 0}, {100, 100});
    CanvasGroup& group = *box.AddComponent<CanvasGroup>();
    Image& img = *box.AddComponent<Image>();
    img.color = Color(1, 0, 0, 1);
    img.imageType = ImageType::Filled;
    img.fillAmount = 0;
    auto& rt = Rt(box);

    tween::Fade(group, 0.0f, 0.5f).SetEase(Ease::Linear);
    tween::Fade(img, 0.25f, 0.5f).SetEase(Ease::Linear);
    tween::AnchorPos(rt, {200, -100}, 0.5f).SetEase(Ease::Linear);
    tween::FillAmount(img, 0.66f, 0.5f).SetEase(Ease::Linear);
    w.Advance(0.25f);
    // Half of 0.5 s at a linear ease: alpha 1 to 0 gives 0.5, x 0 to 200 gives 100, fill 0 to 0.66
    // gives 0.33. The tolerances allow a little over one frame of drift.
    EXPECT_NEAR(group.alpha, 0.5f, 0.05f);
    EXPECT_NEAR(rt.anchoredPosition.x, 100, 10);
    EXPECT_NEAR(img.fillAmount, 0.33f, 0.04f);
    w.Advance(0.5f);
    EXPECT_FLOAT_EQ(group.alpha, 0.0f);
    EXPECT_FLOAT_EQ(img.color.a, 0.25f);
    EXPECT_EQ(Vec3(img.color), Vec3(1, 0, 0));  // a fade leaves the colour alone
    EXPECT_EQ(rt.anchoredPosition, Vec2(200, -100));
    // The box is anchored to the centre of a canvas 1080 wide, so its world x starts from 540.
    EXPECT_NEAR(box.transform().position().x, 540 + 200, 1e-3f);
    EXPECT_FLOAT_EQ(img.fillAmount, 0.66f);

    tween::ColorTo(img, Color(0, 0, 1, 1), 0.2f);
    w.Advance(0.3f);
    EXPECT_EQ(img.color, Color(0, 0, 1, 1));
}

TEST(UiTweens, EndQuietlyWhenTheElementIsDestroyed) {
    TestWorld w;
    GameObject& canvas = MakeCanvas(w.engine());
    GameObject& box = MakeBox(w.engine(), "Box", canvas, {0, 0}, {100, 100});
    CanvasGroup& group = *box.AddComponent<CanvasGroup>();
    bool completed = false;
    tween::Fade(group, 0.0f, 0.5f).OnComplete([&] { completed = true; });
    // Two frames put the fade in flight, far short of its end.
    w.Step(2);
    Destroy(box);
    // Twice the fade's length, so a surviving tween would have completed by now.
    w.Advance(1.0f);
    EXPECT_FALSE(completed);
    EXPECT_EQ(tween::ActiveCount(), 0);
    EXPECT_EQ(w.LogCount("Error"), 0);
}

}  // namespace
}  // namespace eng::ui
