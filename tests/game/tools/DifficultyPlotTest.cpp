// The difficulty chart: the curve rule's band and dips where the rates put them, the same
// shapes in SVG as in PNG, and `difficulty --plot` refusing a path it cannot write before it
// plays anything.
#include <gtest/gtest.h>
#include <stb/stb_image.h>

#include <algorithm>
#include <filesystem>

#include "app/Binary.h"
#include "support/TempDir.h"
#include "tools/DifficultyPlot.h"

using eng::Vec2;
using tools::Drawing;

namespace {

tools::LevelDifficulty Level(int index, int cleared, double medianTime) {
    tools::LevelDifficulty d;
    d.index = index;
    d.trials = 20;
    d.cleared = cleared;
    d.medianTime = medianTime;
    return d;
}

/// Five levels: level 3 eases by 5 points (meant), level 5 by 15 (too much, and not meant);
/// level 4 has no clear, so no time.
tools::PlotInput Curve() {
    tools::PlotInput in;
    in.levels = {Level(0, 20, 3.0), Level(1, 16, 4.0), Level(2, 17, 4.5), Level(3, 0, 0.0),
                 Level(4, 3, 9.5)};
    in.rule.allowedDips = {3};
    in.trials = 20;
    return in;
}

const Drawing::Shape* ShapeAt(const Drawing& d, Drawing::Shape::Kind kind, Vec2 at) {
    for (const Drawing::Shape& s : d.shapes)
        if (s.kind == kind && glm::distance(s.points[0], at) < 0.5f) return &s;
    return nullptr;
}

int Count(const std::string& text, const std::string& what) {
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

}  // namespace

TEST(DifficultyPlot, TheBandAndTheDipsSitWhereTheRatesPutThem) {
    const tools::PlotInput in = Curve();
    const tools::PlotFrame f = tools::FramePlot(in);
    const Drawing d = tools::PlotDifficulty(in);
    ASSERT_EQ(f.count, 5);
    EXPECT_GT(f.maxTime, 9.5f);  // the time axis reaches the slowest level

    // Each level but the first has its band: from the level before up to the allowed rise.
    const double rates[] = {1.0, 0.8, 0.85, 0.0, 0.15};
    for (int i = 1; i < 5; ++i) {
        SCOPED_TRACE(i);
        bool found = false;
        for (const Drawing::Shape& s : d.shapes)
            if (s.kind == Drawing::Shape::Kind::Rect &&
                std::abs((s.points[0].x + s.points[1].x) * 0.5f - f.X(i)) < 0.5f &&
                std::abs(s.points[0].y - f.RateY(rates[i - 1])) < 0.5f &&
                std::abs(s.points[1].y - f.RateY(rates[i - 1] + 0.1)) < 0.5f)
                found = true;
        EXPECT_TRUE(found);
    }
    // A ring on each dip, amber where it is meant and small, red where it breaks the rule.
    const Drawing::Shape* meant =
        ShapeAt(d, Drawing::Shape::Kind::Ring, Vec2(f.X(2), f.RateY(0.85)));
    const Drawing::Shape* broken =
        ShapeAt(d, Drawing::Shape::Kind::Ring, Vec2(f.X(4), f.RateY(0.15)));
    ASSERT_TRUE(meant && broken);
    EXPECT_GT(meant->color.g, 0.4f);   // amber
    EXPECT_LT(broken->color.g, 0.2f);  // red
    for (int i : {0, 1, 3})
        EXPECT_EQ(ShapeAt(d, Drawing::Shape::Kind::Ring, Vec2(f.X(i), f.RateY(rates[i]))), nullptr);
    // The time line stops at the level without a clear: two pieces, and no time point there.
    // (Level 4's rate of 0 sits where a time of 0 would: the time dots are told by colour.)
    const Drawing::Shape* first =
        ShapeAt(d, Drawing::Shape::Kind::Disc, Vec2(f.X(0), f.TimeY(3.0)));
    ASSERT_NE(first, nullptr);
    int timeDots = 0;
    for (const Drawing::Shape& s : d.shapes)
        for (int i = 0; i < 5; ++i)
            if (s.kind == Drawing::Shape::Kind::Disc && s.color == first->color &&
                glm::distance(s.points[0],
                              Vec2(f.X(i), f.TimeY(in.levels[static_cast<size_t>(i)].medianTime))) <
                    0.5f)
                ++timeDots;
    EXPECT_EQ(timeDots, 4);
    bool verdict = false;
    for (const Drawing::Shape& s : d.shapes)
        if (s.kind == Drawing::Shape::Kind::Text && s.text.rfind("curve broken: level 5", 0) == 0)
            verdict = true;
    EXPECT_TRUE(verdict);
}

TEST(DifficultyPlot, SvgAndPngShowTheSameShapes) {
    tools::PlotInput in = Curve();
    Drawing d = tools::PlotDifficulty(in);
    d.Text(Vec2(10, 10), "a & b <c>", 12.0f, eng::Color(0, 0, 0, 1));
    const std::string svg = tools::DrawingToSvg(d);
    EXPECT_EQ(svg.rfind("<svg ", 0), 0u);
    EXPECT_EQ(svg.substr(svg.size() - 7), "</svg>\n");
    int discs = 0, rings = 0, lines = 0, rects = 0, texts = 0;
    for (const Drawing::Shape& s : d.shapes) {
        switch (s.kind) {
            case Drawing::Shape::Kind::Disc:
                ++discs;
                break;
            case Drawing::Shape::Kind::Ring:
                ++rings;
                break;
            case Drawing::Shape::Kind::Polyline:
                ++lines;
                break;
            case Drawing::Shape::Kind::Rect:
                ++rects;
                break;
            case Drawing::Shape::Kind::Text:
                ++texts;
                break;
        }
    }
    EXPECT_EQ(Count(svg, "<circle "), discs + rings);
    EXPECT_EQ(Count(svg, "fill=\"none\" stroke="), rings + lines);
    EXPECT_EQ(Count(svg, "<polyline "), lines);
    EXPECT_EQ(Count(svg, "<rect "), rects);
    EXPECT_EQ(Count(svg, "<text "), texts);
    EXPECT_NE(svg.find(">a &amp; b &lt;c&gt;</text>"), std::string::npos);

    // Drawn offscreen: the broken dip's ring is red where the chart's frame puts it (the SVG's y
    // runs down, the drawing's up, so the PNG settles which way is right).
    mh::TempDir dir;
    std::string error;
    ASSERT_TRUE(tools::WriteDrawing(d, dir / "plot.png", error)) << error;
    int w = 0, h = 0, n = 0;
    uint8_t* px = stbi_load((dir / "plot.png").c_str(), &w, &h, &n, 4);
    ASSERT_NE(px, nullptr);
    const tools::PlotFrame f = tools::FramePlot(in);
    EXPECT_EQ(w, f.width);
    EXPECT_EQ(h, f.height);
    auto at = [&](Vec2 p) {
        const uint8_t* c =
            px +
            (static_cast<size_t>(h - 1 - static_cast<int>(p.y)) * w + static_cast<int>(p.x)) * 4;
        return eng::Vec3(c[0], c[1], c[2]) / 255.0f;
    };
    const eng::Vec3 ring = at(Vec2(f.X(4) + 11.0f, f.RateY(0.15)));
    EXPECT_GT(ring.x, 0.6f);
    EXPECT_LT(ring.y, 0.3f);
    const eng::Vec3 point = at(Vec2(f.X(0), f.RateY(1.0)));  // a clear-rate point: blue
    EXPECT_GT(point.z, point.x + 0.3f);
    stbi_image_free(px);
    ASSERT_TRUE(tools::WriteDrawing(d, dir / "plot.svg", error)) << error;
    EXPECT_EQ(mh::ReadText(dir / "plot.svg"), svg);
}

TEST(DifficultyPlot, TheCommandWritesThePlotOrRefusesAtOnce) {
    mh::TempDir dir;
    mh::WriteText(dir / "blocker", "a file where a folder should be");
    struct Row {
        const char* name;
        std::string plot;
        int code;
        const char* says;
    } rows[] = {
        {"an SVG", dir / "deep/er/plot.svg", 0, ""},
        {"not a picture", dir / "plot.txt", 2, "expected a .png or .svg file"},
        {"a folder that is a file", dir / "blocker/plot.png", 1, "is not a folder"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        const mh::Result run = mh::Run(
            {"difficulty", "--level", "0", "--trials", "2", "--jobs", "2", "--plot", r.plot},
            dir.path());
        EXPECT_EQ(run.code, r.code) << run.out << run.err;
        if (r.code == 0) {
            EXPECT_EQ(mh::ReadText(r.plot).rfind("<svg ", 0), 0u);
        } else {
            EXPECT_EQ(run.out.rfind("difficulty: --plot", 0), 0u) << run.out;
            EXPECT_EQ(std::count(run.out.begin(), run.out.end(), '\n'), 1) << run.out;
            EXPECT_NE(run.out.find(r.says), std::string::npos) << run.out;
            EXPECT_EQ(run.err.find("runs cleared"), std::string::npos)
                << "played before refusing: " << run.err;
        }
    }
}
