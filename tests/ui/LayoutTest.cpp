// Anchor and pivot layout, canvas scaling, and positions written through the Transform.
#include <gtest/gtest.h>

#include "UiTestUtil.h"

namespace eng::ui {
namespace {

using namespace eng::ui::testing;

// Checks where rectangles end up, from anchors, pivot, offset and size to world corners in pixels.
// The parameterised cases place a child in a plain 400x300 parent; the later tests put boxes on a
// canvas, whose scale turns layout units into screen pixels. Positions are followed both ways:
// layout fields move the transform, and a position written to the transform comes back as an
// anchored position after Resolve. Y grows upwards throughout.
struct LayoutCase {
    const char* name;
    Vec2 anchorMin, anchorMax, pivot, anchoredPosition, sizeDelta;
    Rect expected;  // in the parent's space, whose rectangle is (0,0)-(400,300)
};

class AnchorLayout : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(AnchorLayout, PlacesTheRectangleInsideTheParent) {
    const LayoutCase& c = GetParam();
    TestWorld w;
    // Made without a parent and with a RectTransform in place of the default transform, so no
    // canvas scale enters the expected numbers.
    GameObject& parent =
        w.engine().CreateObject("Parent", nullptr, &ComponentTypeOf<RectTransform>());
    // A root with its lower-left corner at the origin: parent space is the rectangle's space.
    Rt(parent).SetLayout({0, 0}, {0, 0}, {0, 0}, {0, 0}, {400, 300});
    GameObject& child = MakeElement(w.engine(), "Child", parent, c.anchorMin, c.anchorMax, c.pivot,
                                    c.anchoredPosition, c.sizeDelta);
    RectTransform& rt = Rt(child);
    Rect local = rt.rect();
    Vec3 lp = rt.localPosition();
    // rect() is measured from the pivot and localPosition is the pivot in the parent's space, so
    // their sum is the rectangle there. For TopLeftCornerPivotTopLeft the pivot is at (0 + 10, 300
    // - 10) = (10, 290) and rect() starts at (0, -40), which gives (10, 250).
    Rect got{lp.x + local.x, lp.y + local.y, local.width, local.height};
    EXPECT_NEAR(got.x, c.expected.x, 1e-3f);
    EXPECT_NEAR(got.y, c.expected.y, 1e-3f);
    EXPECT_NEAR(got.width, c.expected.width, 1e-3f);
    EXPECT_NEAR(got.height, c.expected.height, 1e-3f);
    // World corners agree with the rectangle (the parent sits at the origin, unscaled).
    auto corners = rt.GetWorldCorners();
    // Corner 0 is the lower left and corner 2 the upper right, so these two checks cover opposite
    // edges.
    EXPECT_NEAR(corners[0].x, c.expected.xMin(), 1e-3f);
    EXPECT_NEAR(corners[2].y, c.expected.yMax(), 1e-3f);
}

// The size is the anchor span plus sizeDelta, and the pivot sits at its share of that span plus
// anchoredPosition. In StretchWithMargins the size is 400 - 30 = 370 by 300 - 20 = 280 and the
// pivot is at (205, 150), so the lower-left corner is (205 - 185, 150 - 140) = (20, 10). Where the
// anchors coincide the span is zero and sizeDelta is the size itself.
INSTANTIATE_TEST_SUITE_P(
    Cases, AnchorLayout,
    ::testing::Values(
        LayoutCase{"CentreAnchorCentrePivot",
                   {.5f, .5f},
                   {.5f, .5f},
                   {.5f, .5f},
                   {0, 0},
                   {100, 50},
                   {150, 125, 100, 50}},
        LayoutCase{"CentreAnchorOffset",
                   {.5f, .5f},
                   {.5f, .5f},
                   {.5f, .5f},
                   {20, -10},
                   {100, 50},
                   {170, 115, 100, 50}},
        LayoutCase{"TopLeftCornerPivotTopLeft",
                   {0, 1},
                   {0, 1},
                   {0, 1},
                   {10, -10},
                   {80, 40},
                   {10, 250, 80, 40}},
        LayoutCase{"TopRightCornerPivotTopRight",
                   {1, 1},
                   {1, 1},
                   {1, 1},
                   {-10, -10},
                   {80, 40},
                   {310, 250, 80, 40}},
        LayoutCase{"BottomCentrePivotBottom",
                   {.5f, 0},
                   {.5f, 0},
                   {.5f, 0},
                   {0, 30},
                   {60, 60},
                   {170, 30, 60, 60}},
        LayoutCase{"PivotAtCornerOfCentreAnchor",
                   {.5f, .5f},
                   {.5f, .5f},
                   {0, 0},
                   {0, 0},
                   {100, 50},
                   {200, 150, 100, 50}},
        LayoutCase{"StretchFull", {0, 0}, {1, 1}, {.5f, .5f}, {0, 0}, {0, 0}, {0, 0, 400, 300}},
        LayoutCase{"StretchWithMargins",
                   {0, 0},
                   {1, 1},
                   {.5f, .5f},
                   {5, 0},
                   {-30, -20},
                   {20, 10, 370, 280}},
        LayoutCase{"StretchTopBar", {0, 1}, {1, 1}, {.5f, 1}, {0, 0}, {0, 60}, {0, 240, 400, 60}},
        LayoutCase{"StretchHorizontalPivotLeft",
                   {0, .5f},
                   {1, .5f},
                   {0, .5f},
                   {0, 0},
                   {-100, 20},
                   {0, 140, 300, 20}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CanvasScaling, ReferenceLayoutScalesWithTheScreen) {
    struct Row {
        int w, h;
        float scale;
        Vec2 canvasSize;
    };
    // The three screens share the reference's proportions, so the canvas keeps its 1080x1920 units
    // and only the scale changes: 540 / 1080 = 0.5.
    for (Row r : {Row{1080, 1920, 1.0f, {1080, 1920}}, Row{540, 960, 0.5f, {1080, 1920}},
                  Row{2160, 3840, 2.0f, {1080, 1920}}}) {
        TestWorld w;
        GameObject& canvas = MakeCanvas(w.engine(), r.w, r.h);
        EXPECT_FLOAT_EQ(canvas.GetComponent<Canvas>()->scaleFactor(), r.scale);
        EXPECT_EQ(Rt(canvas).size(), r.canvasSize);
        // A 100x100 box in the top-left corner, 20 units in: its world corner is in pixels.
        GameObject& box =
            MakeElement(w.engine(), "Box", canvas, {0, 1}, {0, 1}, {0, 1}, {20, -20}, {100, 100});
        auto corners = Rt(box).GetWorldCorners();
        // Corner 1 is the top left. On the 540x960 screen the 20 unit margin is 10 pixels, so the
        // corner is at (10, 950) and the box is 50 pixels wide.
        EXPECT_NEAR(corners[1].x, 20 * r.scale, 1e-3f);
        EXPECT_NEAR(corners[1].y, r.h - 20 * r.scale, 1e-3f);
        EXPECT_NEAR(corners[2].x - corners[1].x, 100 * r.scale, 1e-3f);
    }
}

TEST(CanvasScaling, MatchBlendsWidthAndHeight) {
    TestWorld w;
    // ScaleFactorFor takes the screen size as arguments, so the size this canvas was made with
    // does not matter to the results.
    Canvas& c = *MakeCanvas(w.engine()).GetComponent<Canvas>();
    // A wider screen than the reference: width alone says 2, height alone says 1.
    c.matchWidthOrHeight = 0.0f;
    EXPECT_FLOAT_EQ(c.ScaleFactorFor(2160, 1920), 2.0f);
    c.matchWidthOrHeight = 1.0f;
    EXPECT_FLOAT_EQ(c.ScaleFactorFor(2160, 1920), 1.0f);
    c.matchWidthOrHeight = 0.5f;
    // The blend is geometric: 2^0.5 * 1^0.5 = 1.414. A plain average would give 1.5 and fail.
    EXPECT_NEAR(c.ScaleFactorFor(2160, 1920), std::sqrt(2.0f), 1e-5f);
}

TEST(RectTransformPosition, WorldPositionIsInScreenPixels) {
    TestWorld w;
    GameObject& canvas = MakeCanvas(w.engine(), 540, 960);
    GameObject& box = MakeBox(w.engine(), "Box", canvas, {100, 200}, {50, 50});
    // The canvas centre is the screen centre; one canvas unit is half a pixel here.
    EXPECT_NEAR(box.transform().position().x, 270 + 50, 1e-3f);
    EXPECT_NEAR(box.transform().position().y, 480 + 100, 1e-3f);
}

TEST(RectTransformPosition, APositionWrittenThroughTheTransformMovesTheAnchoredPosition) {
    TestWorld w;
    GameObject& canvas = MakeCanvas(w.engine(), 540, 960);
    GameObject& box =
        MakeElement(w.engine(), "Box", canvas, {0, 0}, {0, 0}, {.5f, .5f}, {10, 10}, {50, 50});
    // One unit is half a pixel here and the anchor is the screen's lower-left corner, so pixel
    // (100, 300) must become the anchored position (200, 600).
    box.transform().SetPosition({100, 300, 0});  // pixels, as a cursor or a tween would
    RectTransform& rt = Rt(box);
    // Resolve turns the written position into anchoredPosition; the field is read after it for
    // that reason.
    rt.Resolve();
    EXPECT_NEAR(rt.anchoredPosition.x, 200, 1e-3f);
    EXPECT_NEAR(rt.anchoredPosition.y, 600, 1e-3f);
    // Later layout passes keep it there, and the field moves it again.
    rt.Resolve();
    EXPECT_NEAR(box.transform().position().x, 100, 1e-3f);
    // Back the other way: (20, 40) units at scale 0.5 are the pixels (10, 20). No Resolve is
    // called here, so the position must be current right after the setter.
    rt.SetAnchoredPosition({20, 40});
    EXPECT_NEAR(box.transform().position().x, 10, 1e-3f);
    EXPECT_NEAR(box.transform().position().y, 20, 1e-3f);
}

TEST(RectTransformPosition, FollowsTheParentWhenTheParentResizes) {
    TestWorld w;
    GameObject& parent =
        w.engine().CreateObject("Parent", nullptr, &ComponentTypeOf<RectTransform>());
    Rt(parent).SetLayout({0, 0}, {0, 0}, {0, 0}, {0, 0}, {400, 300});
    GameObject& child =
        MakeElement(w.engine(), "Child", parent, {1, 1}, {1, 1}, {1, 1}, {0, 0}, {10, 10});
    // Only the parent is written to. The child's own fields stay the same, so its Resolve must
    // take in the parent's new size: anchor (1, 1) of 800x600 with no offset is (800, 600).
    Rt(parent).SetSizeDelta({800, 600});
    Rt(child).Resolve();
    EXPECT_EQ(Vec2(child.transform().localPosition()), Vec2(800, 600));
}

TEST(RectTransformHit, ContainsScreenPointFollowsScaleAndRotation) {
    TestWorld w;
    GameObject& canvas = MakeCanvas(w.engine(), 540, 960);
    GameObject& box = MakeBox(w.engine(), "Box", canvas, {0, 0}, {200, 100});  // 100x50 pixels
    RectTransform& rt = Rt(box);
    // The box reaches 50 pixels sideways and 25 up and down from (270, 480). The points lie a
    // pixel either side of those edges, which would show a test made in canvas units.
    EXPECT_TRUE(rt.ContainsScreenPoint({270 + 49, 480 + 24}));
    EXPECT_FALSE(rt.ContainsScreenPoint({270 + 51, 480}));
    EXPECT_FALSE(rt.ContainsScreenPoint({270, 480 + 26}));
    box.transform().SetLocalEulerAngles({0, 0, 90});  // now 50 wide, 100 tall on screen
    EXPECT_TRUE(rt.ContainsScreenPoint({270, 480 + 49}));
    // This point was inside before the turn, when the box reached 50 pixels sideways; now it
    // reaches 25.
    EXPECT_FALSE(rt.ContainsScreenPoint({270 + 40, 480}));
}

}  // namespace
}  // namespace eng::ui
