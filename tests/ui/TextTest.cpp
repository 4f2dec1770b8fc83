// Texts: inline sprite parsing, line breaking, alignment, outlines, the glyph atlas and the
// layout cache of the Text component.
#include <gtest/gtest.h>

#include "AllocCounter.h"
#include "UiTestUtil.h"
#include "support/TempDir.h"
#include "ui/FontAtlas.h"
#include "ui/Sprite.h"
#include "ui/Text.h"
#include "ui/TextLayout.h"
#include "render/Renderer.h"
#include "ui/UiSystem.h"

namespace eng::ui {
namespace {

using namespace eng::ui::testing;

// An expected character. The -1 in the sprite field tells it from a sprite item, which has 0 as
// its code point instead.
TextItem C(uint32_t cp) {
    return {cp, -1};
}
TextItem S(int n) {
    return {0, n};
}

// One input with the full item list it must give. The name becomes part of the test's name, so it
// must be unique and hold only letters, digits or underscores.
struct ParseCase {
    const char* name;
    std::string text;
    std::vector<TextItem> items;
};

class RichText : public ::testing::TestWithParam<ParseCase> {};

// Whole lists are compared, so an extra, missing or misplaced item fails as surely as a wrong one.
TEST_P(RichText, ParsesInlineSpritesAndUtf8) {
    std::vector<TextItem> got;
    ParseRichText(GetParam().text, got);
    EXPECT_EQ(got, GetParam().items);
}

// A malformed tag comes back as one item per character, and each undecodable byte as its own
// U+FFFD, hence two for the truncated pair. Valid bytes are joined: C3 A9 gives (3 << 6) | 0x29 =
// 0xE9. The literal with \xFF is split because the following b would otherwise be read as another
// hex digit.
INSTANTIATE_TEST_SUITE_P(
    Cases, RichText,
    ::testing::Values(
        ParseCase{"CoinReward", "<sprite=0> 15+", {S(0), C(' '), C('1'), C('5'), C('+')}},
        ParseCase{"SpriteInsideText", "a<sprite=12>b", {C('a'), S(12), C('b')}},
        ParseCase{"TwoSpritesInARow", "<sprite=1><sprite=2>", {S(1), S(2)}},
        ParseCase{"EmptyNumberIsLiteral",
                  "<sprite=>",
                  {C('<'), C('s'), C('p'), C('r'), C('i'), C('t'), C('e'), C('='), C('>')}},
        ParseCase{"UnclosedTagIsLiteral",
                  "<sprite=3",
                  {C('<'), C('s'), C('p'), C('r'), C('i'), C('t'), C('e'), C('='), C('3')}},
        ParseCase{"LettersInNumberAreLiteral",
                  "<sprite=x>",
                  {C('<'), C('s'), C('p'), C('r'), C('i'), C('t'), C('e'), C('='), C('x'), C('>')}},
        ParseCase{"OtherTagsAreLiteral", "<b>", {C('<'), C('b'), C('>')}},
        ParseCase{"TwoByteUtf8", "\xC3\xA9!", {C(0xE9), C('!')}},
        ParseCase{"ThreeByteUtf8", "\xE2\x82\xAC", {C(0x20AC)}},
        ParseCase{"InvalidByteIsReplaced",
                  "a\xFF"
                  "b",
                  {C('a'), C(0xFFFD), C('b')}},
        ParseCase{"TruncatedSequenceIsReplaced", "\xE2\x82", {C(0xFFFD), C(0xFFFD)}},
        ParseCase{"Empty", "", {}}),
    [](const auto& info) { return std::string(info.param.name); });

// Holds the font and the buffers that every layout in a test reuses. Each layout replaces what is
// in out, so a test that compares two layouts copies the value it needs before the next call.
class TextLayoutTest : public ::testing::Test {
  protected:
    FontAtlas font{FontAtlas::DefaultFontPath()};
    std::vector<TextItem> items;
    TextLayoutResult out;

    // Parses and lays out at a screen scale of 1, where the raster size equals the font size.
    // Without a sheet there is no sprite for an inline tag to show.
    void Layout(const std::string& text, TextStyle style, Rect r,
                const SpriteAtlas* sheet = nullptr) {
        ParseRichText(text, items);
        LayoutText(font, items, style, r, 1.0f, sheet, out);
    }
    // The lower left corner of the box around all quads; y grows upwards here. With no quads the
    // huge starting value comes back, so callers need text that draws something.
    static Vec2 Min(const TextLayoutResult& o) {
        Vec2 m(1e9f);
        for (const auto& q : o.quads) m = glm::min(m, q.min);
        return m;
    }
    static Vec2 Max(const TextLayoutResult& o) {
        Vec2 m(-1e9f);
        for (const auto& q : o.quads) m = glm::max(m, q.max);
        return m;
    }
};

TEST_F(TextLayoutTest, WrapsAtTheLastSpaceThatFits) {
    TextStyle style;
    style.fontSize = 40;
    style.wordWrap = false;
    // With wrapping off, even a rectangle 10 units wide keeps one line, which gives the natural
    // width that the next two layouts are measured against.
    Layout("HOLD TO GROW", style, Rect{0, 0, 10, 100});
    ASSERT_EQ(out.lineCount, 1);
    const float oneLine = out.preferredSize.x;

    style.wordWrap = true;
    // One unit too narrow for the whole text, so the last word must move down. Line ends are
    // exclusive: the first line holds items 0 to 6, the space is item 7 and belongs to neither
    // line, and GROW is 8 to 11.
    Layout("HOLD TO GROW", style, Rect{0, 0, oneLine - 1, 100});
    ASSERT_EQ(out.lineCount, 2);
    EXPECT_EQ(out.lines[0].start, 0u);
    EXPECT_EQ(out.lines[0].end, 7u);  // "HOLD TO", the space dropped
    EXPECT_EQ(out.lines[1].start, 8u);
    EXPECT_EQ(out.lines[1].end, 12u);

    Layout("HOLD TO GROW", style, Rect{0, 0, oneLine + 1, 100});
    EXPECT_EQ(out.lineCount, 1);
}

TEST_F(TextLayoutTest, BreaksAWordTooLongForAnyLine) {
    TextStyle style;
    style.fontSize = 40;
    const float width = 70;  // about two letters
    Layout("ABCDEFGH", style, Rect{0, 0, width, 100});
    EXPECT_GE(out.lineCount, 3);
    // Adds up the items of all lines. A total of 8 shows that a break inside a word drops nothing,
    // unlike a break at a space, and no line may be empty, so each one moves forward through the
    // word.
    size_t covered = 0;
    for (const auto& line : out.lines) {
        EXPECT_GT(line.end, line.start);
        EXPECT_LE(line.width, width + 1e-3f);
        covered += line.end - line.start;
    }
    EXPECT_EQ(covered, 8u);
}

TEST_F(TextLayoutTest, NewlinesStartLinesEvenWhenEmpty) {
    TextStyle style;
    Layout("A\nB\n\nC\n", style, Rect{0, 0, 500, 500});
    // Four newlines make five lines: A, B, an empty one, C and a last empty one after the final
    // newline. Only the three letters give quads.
    EXPECT_EQ(out.lineCount, 5);
    EXPECT_EQ(out.quads.size(), 3u);
    // Lines step down by the line height.
    EXPECT_GT(out.quads[0].min.y, out.quads[1].min.y);
    EXPECT_GT(out.quads[1].min.y, out.quads[2].min.y);
}

// An alignment with the edges it should touch. Rows are numbered from the top, although y grows
// upwards, so row 0 is checked against yMax.
struct AlignCase {
    TextAlignment alignment;
    int col, row;  // 0 left/top, 1 centre, 2 right/bottom
};

// Adds a parameter to the layout fixture, so the aligned cases share its font, buffers and
// helpers.
class TextAlign : public TextLayoutTest, public ::testing::WithParamInterface<AlignCase> {};

// Names a case by its place in the grid. The table is indexed by row first, so column 2 in row 0
// gives TopRight.
std::string AlignName(const ::testing::TestParamInfo<AlignCase>& info) {
    static const char* const kNames[3][3] = {{"TopLeft", "Top", "TopRight"},
                                             {"Left", "Center", "Right"},
                                             {"BottomLeft", "Bottom", "BottomRight"}};
    return kNames[info.param.row][info.param.col];
}

TEST_P(TextAlign, PutsTheBlockAgainstTheChosenEdges) {
    const AlignCase& c = GetParam();
    TextStyle style;
    style.fontSize = 50;
    style.alignment = c.alignment;
    // Centred on the origin, from -200 to 200 across and -100 to 100 up. Left, centre and right
    // therefore lie far further apart than the tolerance of 12.5 units.
    Rect r{-200, -100, 400, 200};
    Layout("LEVEL 7\nHOLD", style, r);
    Vec2 mn = Min(out), mx = Max(out);
    const float tol = 0.25f * style.fontSize;  // side bearings; the face ascends above capitals
    if (c.col == 0) {
        EXPECT_NEAR(mn.x, r.xMin(), tol);
    }
    if (c.col == 1) {
        EXPECT_NEAR((mn.x + mx.x) * 0.5f, r.center().x, tol);
    }
    if (c.col == 2) {
        EXPECT_NEAR(mx.x, r.xMax(), tol);
    }
    if (c.row == 0) {
        EXPECT_NEAR(mx.y, r.yMax(), tol);
    }
    if (c.row == 1) {
        EXPECT_NEAR((mn.y + mx.y) * 0.5f, r.center().y, tol);
    }
    if (c.row == 2) {
        EXPECT_NEAR(mn.y, r.yMin(), tol);
    }
    // Whatever the alignment, the block must stay within the sides of the rectangle, with one unit
    // of slack for glyph edges.
    EXPECT_GE(mn.x, r.xMin() - 1.0f);
    EXPECT_LE(mx.x, r.xMax() + 1.0f);
}

INSTANTIATE_TEST_SUITE_P(Cases, TextAlign,
                         ::testing::Values(AlignCase{TextAlignment::TopLeft, 0, 0},
                                           AlignCase{TextAlignment::Top, 1, 0},
                                           AlignCase{TextAlignment::TopRight, 2, 0},
                                           AlignCase{TextAlignment::Left, 0, 1},
                                           AlignCase{TextAlignment::Center, 1, 1},
                                           AlignCase{TextAlignment::Right, 2, 1},
                                           AlignCase{TextAlignment::BottomLeft, 0, 2},
                                           AlignCase{TextAlignment::Bottom, 1, 2},
                                           AlignCase{TextAlignment::BottomRight, 2, 2}),
                         AlignName);

TEST_F(TextLayoutTest, InlineSpriteSitsInTheLineBeforeTheNumber) {
    const SpriteAtlas* sheet = UiSystem::DefaultSprite("coin")->atlas;
    TextStyle style;
    style.fontSize = 60;
    Layout("<sprite=0> 15+", style, Rect{-300, -50, 600, 100}, sheet);
    // Five items give four quads, because the space only moves the pen on.
    ASSERT_EQ(out.quads.size(), 4u);  // coin, '1', '5', '+'
    const TextQuad& coin = out.quads[0];
    EXPECT_EQ(coin.kind, QuadKind::Sprite);
    EXPECT_EQ(coin.sprite, sheet->SheetSprite(0));
    EXPECT_EQ(coin.sprite->name, "coin");
    // A sprite is 1.1 times the font size high, so 66 units at size 60.
    EXPECT_NEAR(coin.max.y - coin.min.y, 1.1f * 60, 1e-3f);
    EXPECT_LT(coin.max.x, out.quads[1].min.x);
    // The coin straddles the digits' baseline, like a capital letter with a small drop.
    EXPECT_LT(coin.min.y, out.quads[1].min.y);
    EXPECT_GT(coin.max.y, out.quads[1].max.y);
}

TEST_F(TextLayoutTest, UnknownSpriteIndexDrawsNothingAndTakesNoRoom) {
    const SpriteAtlas* sheet = UiSystem::DefaultSprite("coin")->atlas;
    TextStyle style;
    // Aligned left, so any room taken by the unknown sprite would push the letter to the right by
    // its full width.
    style.alignment = TextAlignment::Left;
    Layout("<sprite=99>A", style, Rect{0, 0, 600, 100}, sheet);
    ASSERT_EQ(out.quads.size(), 1u);
    EXPECT_EQ(out.quads[0].kind, QuadKind::Fill);
    Layout("A", style, Rect{0, 0, 600, 100}, sheet);
    // Copied out before the next layout replaces the quads; the two positions must then match.
    const float plain = out.quads[0].min.x;
    Layout("<sprite=99>A", style, Rect{0, 0, 600, 100}, sheet);
    EXPECT_FLOAT_EQ(out.quads[0].min.x, plain);
}

TEST_F(TextLayoutTest, OutlinesComeFirstAndSurroundTheirGlyphs) {
    TextStyle style;
    style.fontSize = 48;
    style.outlineWidth = 4;
    Layout("AB C", style, Rect{-300, -50, 600, 100});
    // The space has no quad in either half, so the outline of glyph i is quad i and its fill is
    // quad i + 3.
    ASSERT_EQ(out.quads.size(), 6u);  // three outlines, then three fills
    for (int i = 0; i < 3; ++i) {
        const TextQuad& o = out.quads[static_cast<size_t>(i)];
        const TextQuad& f = out.quads[static_cast<size_t>(i + 3)];
        EXPECT_EQ(o.kind, QuadKind::Outline);
        EXPECT_EQ(f.kind, QuadKind::Fill);
        // The outline reaches 4 units beyond the fill on the left and at the top. The tolerance of
        // about one unit leaves room for rounding to whole pixels.
        EXPECT_NEAR(f.min.x - o.min.x, 4, 1.01f);
        EXPECT_NEAR(o.max.y - f.max.y, 4, 1.01f);
    }
}

TEST_F(TextLayoutTest, RasterSizeFollowsTheScreenScale) {
    TextStyle style;
    style.fontSize = 60;
    ParseRichText("A", items);
    // The raster size is the font size times the screen scale: 60 * 0.5 = 30 here and 60 * 2 = 120
    // below.
    LayoutText(font, items, style, Rect{0, 0, 100, 100}, 0.5f, nullptr, out);
    EXPECT_EQ(out.pixelSize, 30);
    // Kept by value, since the second layout writes into the same result.
    const Vec2 halfRes = out.quads[0].max - out.quads[0].min;
    LayoutText(font, items, style, Rect{0, 0, 100, 100}, 2.0f, nullptr, out);
    EXPECT_EQ(out.pixelSize, 120);
    // The same size in local units, whatever the raster size.
    EXPECT_NEAR((out.quads[0].max - out.quads[0].min).y, halfRes.y, 0.05f * 60);
}

TEST(GlyphAtlas, CachesGlyphsBySizeAndOutline) {
    FontAtlas font(FontAtlas::DefaultFontPath());
    const Glyph& a = font.GetGlyph('A', 32);
    uint64_t v = font.version();
    // The same address means the cached glyph was returned, and the unchanged version means the
    // lookup left the atlas as it was.
    EXPECT_EQ(&font.GetGlyph('A', 32), &a);
    EXPECT_EQ(font.version(), v);
    const Glyph& big = font.GetGlyph('A', 64);
    const Glyph& outlined = font.GetGlyph('A', 32, 3);
    // Doubling the raster size about doubles the height, while an outline of 3 adds 3 pixels on
    // both sides, 6 across. Both are separate entries beside the first glyph, which makes the
    // count of three below.
    EXPECT_NEAR(big.size.y, 2 * a.size.y, 2.0f);
    EXPECT_NEAR(outlined.size.x, a.size.x + 6, 1.01f);
    EXPECT_EQ(font.glyphCount(), 3u);
    EXPECT_GT(a.advance, 0);
    // A space has no image, only an empty size.
    EXPECT_EQ(font.GetGlyph(' ', 32).size, Vec2(0.0f));
    // The rows the glyphs landed on are reported once, for a partial texture update.
    int y0 = 0, y1 = 0;
    // The reported range must reach from the first glyph's top row to the large glyph's last one.
    // Taking it also clears it, so a second call finds nothing until a new glyph is drawn.
    ASSERT_TRUE(font.TakeDirtyRows(y0, y1));
    EXPECT_LE(y0, static_cast<int>(a.uvMin.y * font.height()));
    EXPECT_GE(y1, static_cast<int>(big.uvMax.y * font.height()));
    EXPECT_FALSE(font.TakeDirtyRows(y0, y1));
    font.GetGlyph('A', 32);  // cached: nothing new
    EXPECT_FALSE(font.TakeDirtyRows(y0, y1));
}

// Sums the alpha bytes inside a glyph's rectangle as a fingerprint of its image. Texture
// coordinates are fractions of the atlas size, so they are turned back into pixels with the
// current size and rounded, because a product just under a whole number would otherwise lose a row
// or column.
float CoverageIn(const FontAtlas& f, const Glyph& g) {
    int x0 = static_cast<int>(std::lround(g.uvMin.x * f.width())),
        y0 = static_cast<int>(std::lround(g.uvMin.y * f.height()));
    int x1 = static_cast<int>(std::lround(g.uvMax.x * f.width())),
        y1 = static_cast<int>(std::lround(g.uvMax.y * f.height()));
    float sum = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            sum += f.pixels()[(static_cast<size_t>(y) * f.width() + x) * 4 + 3];
    return sum;
}

TEST(GlyphAtlas, GrowsWithoutLosingGlyphs) {
    // Starts small enough that the 26 capitals at 40 pixels cannot fit, which forces the atlas to
    // grow.
    FontAtlas font(FontAtlas::DefaultFontPath(), 128, 64);
    const Glyph& first = font.GetGlyph('W', 40);
    const float before = CoverageIn(font, first);
    ASSERT_GT(before, 0);
    uint64_t gen = font.generation();
    for (uint32_t c = 'A'; c <= 'Z'; ++c) font.GetGlyph(c, 40);
    EXPECT_GT(font.height(), 64);
    EXPECT_GT(font.generation(), gen);
    // The glyph is looked up again because growing changes its fractions: row 32 is at 0.5 in a
    // height of 64 but at 0.25 in 128. Equal coverage shows that its pixels came along.
    EXPECT_FLOAT_EQ(CoverageIn(font, font.GetGlyph('W', 40)), before);
}

// A label on a canvas in its own world. The members are initialised in the order written and each
// needs the one before it, so the world must stay first and the text after its label.
class TextComponent : public ::testing::Test {
  protected:
    TestWorld w;
    GameObject& canvas = MakeCanvas(w.engine(), 540, 960);
    GameObject& label = MakeBox(w.engine(), "Label", canvas, {0, 0}, {600, 120});
    Text& text = *label.AddComponent<Text>();
    DrawList list;
};

TEST_F(TextComponent, SettingTheSameTextEveryFrameCostsNothing) {
    text.SetText("LEVEL 12");
    UiSystem::Get().BuildDrawList(list);
    UiSystem::Get().BuildDrawList(list);  // warm: every buffer has its size
    ASSERT_EQ(text.layoutCount(), 1);
    // Counting starts when the counter is made, so it has to come after the two warming builds.
    mh::AllocCounter count;
    for (int frame = 0; frame < 10; ++frame) {
        text.SetText("LEVEL 12");
        UiSystem::Get().BuildDrawList(list);
    }
    EXPECT_EQ(count.allocations(), 0u);
    EXPECT_EQ(text.layoutCount(), 1);
}

TEST_F(TextComponent, LaysOutAgainWhenTextStyleOrRectangleChange) {
    UiSystem& ui = UiSystem::Get();
    text.SetText("12");
    ui.BuildDrawList(list);
    EXPECT_EQ(text.layoutCount(), 1);
    // No setter runs here, so the build itself has to notice that the field differs from what was
    // last laid out.
    text.text = "13";  // a field written directly, as a file or a script would
    ui.BuildDrawList(list);
    EXPECT_EQ(text.layoutCount(), 2);
    text.fontSize = 50;
    ui.BuildDrawList(list);
    EXPECT_EQ(text.layoutCount(), 3);
    // Changes only the rectangle, not the component. The cast holds because MakeBox creates its
    // objects with a RectTransform.
    static_cast<RectTransform&>(label.transform()).SetSizeDelta({300, 120});
    ui.BuildDrawList(list);
    EXPECT_EQ(text.layoutCount(), 4);
    // Nothing changed since the last build, so the count must stay at 4.
    ui.BuildDrawList(list);
    EXPECT_EQ(text.layoutCount(), 4);
}

TEST_F(TextComponent, DrawsAtTheScreenRasterSizeWithGlyphsOnWholePixels) {
    text.fontSize = 60;
    text.SetText("HI");
    UiSystem::Get().BuildDrawList(list);
    EXPECT_EQ(text.layout().pixelSize, 30);  // 60 canvas units at half scale
    // Two glyphs with four corners each.
    ASSERT_EQ(list.vertices.size(), 8u);
    for (const auto& v : list.vertices) {
        // Whole positions keep the glyph's texels lined up with the screen's pixels, so the text
        // is not blurred by filtering.
        EXPECT_FLOAT_EQ(v.position.x, std::round(v.position.x));
        EXPECT_FLOAT_EQ(v.position.y, std::round(v.position.y));
    }
}

}  // namespace
}  // namespace eng::ui

namespace eng::ui {
namespace {
// Frames run as the game's do: nothing is drawn without a device, so no text is laid out and
// no draw list is made; asked to gather anyway (profiling), the overlay pass fills it.
TEST_F(TextComponent, HeadlessFramesMakeNoGeometry) {
    text.SetText("LEVEL 3");
    w.Step(3);
    // Setting the text only stores it; layout waits until a draw list is built.
    EXPECT_EQ(text.layoutCount(), 0);
    EXPECT_TRUE(UiSystem::Get().lastDrawList().vertices.empty());
    // Makes the next frame gather its geometry without a device, so one step gives exactly one
    // layout and a filled list.
    render::Renderer::Get().gatherWithoutDevice = true;
    w.Step(1);
    EXPECT_EQ(text.layoutCount(), 1);
    EXPECT_FALSE(UiSystem::Get().lastDrawList().vertices.empty());
}

// Two texts use the same unreadable font, so the single reports counted below are shared between
// them rather than made once per text.
TEST(BrokenFont, IsReportedOnceAndTextsLayOutAsBlanks) {
    TestWorld w;
    GameObject& canvas = MakeCanvas(w.engine(), 540, 960);
    GameObject& label = MakeBox(w.engine(), "Label", canvas, {0, 0}, {600, 120});
    Text& text = *label.AddComponent<Text>();
    GameObject& other = MakeBox(w.engine(), "Other", canvas, {0, 200}, {600, 120});
    Text& second = *other.AddComponent<Text>();
    mh::TempDir dir("mh_broken_font");
    const std::string fake = dir / "not-a-font.ttf";
    mh::WriteText(fake, "this is not a font");
    // Set before the first draw list is built, so all five frames run with the bad file.
    UiSystem::Get().fontPath = fake;
    DrawList list;
    for (int frame = 0; frame < 5; ++frame) {
        // A new string in each frame forces a fresh layout, giving a repeated report every chance
        // to show up.
        text.SetText("LEVEL " + std::to_string(frame));
        second.SetText("+" + std::to_string(frame));
        UiSystem::Get().BuildDrawList(list);
    }
    EXPECT_EQ(w.LogCount("cannot open the font"), 1);
    EXPECT_EQ(w.LogCount("not a font FreeType reads; texts are drawn without glyphs"), 1);
    // Layout still ran: a font that fails to load leaves out the glyphs but does not stop the
    // texts.
    EXPECT_GT(text.layoutCount(), 0);
}

}  // namespace
}  // namespace eng::ui
