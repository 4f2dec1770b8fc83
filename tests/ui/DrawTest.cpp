// What the canvas draws: hierarchy order, canvas order, group alpha down the tree, shadows,
// images with sprites and filled images on screen.
#include <gtest/gtest.h>

#include "UiTestUtil.h"
#include "ui/CanvasGroup.h"
#include "ui/Image.h"
#include "ui/Shadow.h"
#include "ui/Sprite.h"
#include "ui/UiSystem.h"

namespace eng::ui {
namespace {

using namespace eng::ui::testing;

class CanvasDraw : public ::testing::Test {
  protected:
    TestWorld w;
    GameObject& canvas = MakeCanvas(w.engine(), 540, 960);
    DrawList list;

    Image& Box(const char* name, GameObject& parent, Vec2 pos, Color c) {
        Image& img = *MakeBox(w.engine(), name, parent, pos, {100, 100}).AddComponent<Image>();
        img.color = c;
        return img;
    }
    void Build() { UiSystem::Get().BuildDrawList(list); }
    /// The colour of quad `i` (4 vertices each) of the list.
    Color QuadColor(size_t i) const { return list.vertices[i * 4].color; }
};

TEST_F(CanvasDraw, DrawsInHierarchyOrderParentsFirst) {
    const Color red(1, 0, 0, 1), green(0, 1, 0, 1), blue(0, 0, 1, 1);
    Image& a = Box("A", canvas, {0, 0}, red);
    Box("A1", a.gameObject(), {0, 0}, green);
    Box("B", canvas, {0, 0}, blue);
    Build();
    ASSERT_EQ(list.vertices.size(), 12u);
    EXPECT_EQ(QuadColor(0), red);
    EXPECT_EQ(QuadColor(1), green);
    EXPECT_EQ(QuadColor(2), blue);
    // Plain images share the white texture: one batch.
    EXPECT_EQ(list.batches.size(), 1u);
    // Screen pixels: a 100-unit box at the centre of a half-scale canvas.
    EXPECT_EQ(list.vertices[0].position, Vec2(270 - 25, 480 - 25));
}

TEST_F(CanvasDraw, HigherSortingOrderDrawsLater) {
    GameObject& top = MakeCanvas(w.engine(), 540, 960);
    top.GetComponent<Canvas>()->sortingOrder = 5;
    Box("OnTop", top, {0, 0}, Color(1, 0, 0, 1));
    Box("Below", canvas, {0, 0}, Color(0, 0, 1, 1));
    Build();
    ASSERT_EQ(list.vertices.size(), 8u);
    EXPECT_EQ(QuadColor(1), Color(1, 0, 0, 1));
}

TEST_F(CanvasDraw, ACanvasInsideAnotherIsLaidOutAsAnElement) {
    GameObject& inner =
        MakeElement(w.engine(), "Popup", canvas, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {300, 300});
    inner.AddComponent<Canvas>();
    Box("Icon", inner, {0, 0}, Color(1));
    Rt(inner).anchoredPosition = {100, 200};  // a field write, applied by the layout pass
    Build();
    ASSERT_EQ(list.vertices.size(), 4u);
    // The popup's centre: (100 + 150, 200 + 150) units from the lower-left corner, half scale.
    EXPECT_EQ(list.vertices[0].position, Vec2(125 - 25, 175 - 25));
}

TEST_F(CanvasDraw, GroupAlphaMultipliesDownTheTree) {
    GameObject& panel = MakeBox(w.engine(), "Panel", canvas, {0, 0}, {400, 400});
    panel.AddComponent<CanvasGroup>()->alpha = 0.5f;
    GameObject& inner = MakeBox(w.engine(), "Inner", panel, {0, 0}, {200, 200});
    CanvasGroup& innerGroup = *inner.AddComponent<CanvasGroup>();
    innerGroup.alpha = 0.5f;
    Box("Icon", inner, {0, 0}, Color(1, 1, 1, 0.8f));
    Build();
    ASSERT_EQ(list.vertices.size(), 4u);
    EXPECT_FLOAT_EQ(QuadColor(0).a, 0.8f * 0.25f);
    innerGroup.ignoreParentGroups = true;
    Build();
    EXPECT_FLOAT_EQ(QuadColor(0).a, 0.8f * 0.5f);
    innerGroup.alpha = 0.0f;  // nothing to draw
    Build();
    EXPECT_TRUE(list.vertices.empty());
}

TEST_F(CanvasDraw, ShadowIsDrawnFirstOffsetAndInItsColour) {
    Image& img = Box("Coin", canvas, {0, 0}, Color(1, 1, 1, 0.5f));
    Shadow& sh = *img.gameObject().AddComponent<Shadow>();
    sh.effectColor = Color(0, 0, 0, 0.6f);
    sh.effectDistance = Vec2(8, -8);  // units: 4 pixels at half scale
    Build();
    ASSERT_EQ(list.vertices.size(), 8u);
    EXPECT_EQ(list.vertices[0].position - list.vertices[4].position, Vec2(4, -4));
    EXPECT_EQ(QuadColor(0), Color(0, 0, 0, 0.6f * 0.5f));
    EXPECT_EQ(QuadColor(1), Color(1, 1, 1, 0.5f));
    sh.useGraphicAlpha = false;
    Build();
    EXPECT_EQ(QuadColor(0), Color(0, 0, 0, 0.6f));
}

TEST_F(CanvasDraw, SpritesUseTheAtlasTextureAndFillsCutTheQuad) {
    const Sprite* pill = UiSystem::DefaultSprite("coin");  // no borders: a plain cut
    ASSERT_NE(pill, nullptr);
    Image& bar = Box("Bar", canvas, {0, 0}, Color(1));
    bar.sprite = pill;
    bar.imageType = ImageType::Filled;
    bar.fillMethod = FillMethod::Horizontal;
    bar.fillAmount = 0.66f;
    Build();
    ASSERT_EQ(list.batches.size(), 1u);
    EXPECT_NE(list.batches[0].texture, render::kWhiteTexture);
    EXPECT_EQ(list.batches[0].texture, UiSystem::Get().TextureOf(pill->atlas));
    // 50 pixels wide on screen, two thirds shown, texture coordinates within the sprite.
    EXPECT_NEAR(list.vertices[2].position.x - list.vertices[0].position.x, 33.0f, 1e-3f);
    EXPECT_NEAR(list.vertices[2].uv.x, pill->uvMin.x + 0.66f * (pill->uvMax.x - pill->uvMin.x),
                1e-5f);
    bar.SetFillAmount(-1.0f);
    EXPECT_EQ(bar.fillAmount, 0.0f);
    Build();
    EXPECT_TRUE(list.vertices.empty());
}

TEST_F(CanvasDraw, PreserveAspectFitsTheSpriteInside) {
    Image& img = Box("Hand", canvas, {0, 0}, Color(1));
    img.sprite = UiSystem::DefaultSprite("arrow_right");  // square
    static_cast<RectTransform&>(img.transform()).SetSizeDelta({200, 100});
    img.preserveAspect = true;
    Build();
    ASSERT_EQ(list.vertices.size(), 4u);
    Vec2 size = list.vertices[2].position - list.vertices[0].position;
    EXPECT_EQ(size, Vec2(50, 50));
}

}  // namespace
}  // namespace eng::ui
