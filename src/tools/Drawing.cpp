/*
 * Records simple shapes in a Drawing and writes them out in one of two ways. SubmitDrawing turns
 * them into quads and fans for the engine's UI draw list, which WriteDrawingPng renders offscreen
 * for one frame and saves; DrawingToSvg writes them as SVG elements. Both walk the shapes in the
 * order they were added, so later ones cover earlier ones, and a new shape kind needs a case in
 * each. Coordinates are pixels with y up, which the SVG side flips. WriteDrawing picks the way by
 * file extension, and CanWrite can test a path beforehand without creating anything.
 */
#include "tools/Drawing.h"

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <memory>

#include <fmt/format.h>

#include "core/Engine.h"
#include "core/Files.h"
#include "platform/PointerInput.h"
#include "render/Display.h"
#include "ui/DrawList.h"
#include "ui/FontAtlas.h"
#include "ui/UiSystem.h"

namespace tools {

using eng::Color;
using eng::Vec2;
using eng::ui::TextAlignment;

// `size` means something different per kind: the line width here and for a ring, the font size for
// a text.
void Drawing::Polyline(std::vector<Vec2> points, float width, const Color& color) {
    Shape s;
    s.kind = Shape::Kind::Polyline;
    s.points = std::move(points);
    s.size = width;
    s.color = color;
    shapes.push_back(std::move(s));
}

// A single entry in `points` holds the centre; both outputs read `points[0]` without checking.
void Drawing::Disc(Vec2 centre, float radius, const Color& color) {
    Shape s;
    s.kind = Shape::Kind::Disc;
    s.points = {centre};
    s.radius = radius;
    s.color = color;
    shapes.push_back(std::move(s));
}

void Drawing::Ring(Vec2 centre, float radius, float width, const Color& color) {
    Shape s;
    s.kind = Shape::Kind::Ring;
    s.points = {centre};
    s.radius = radius;
    s.size = width;
    s.color = color;
    shapes.push_back(std::move(s));
}

// The corners are stored as given. The SVG output sorts them itself, while the draw list receives
// them in this order, so pass the lower left one first.
void Drawing::Rect(Vec2 min, Vec2 max, const Color& color) {
    Shape s;
    s.kind = Shape::Kind::Rect;
    s.points = {min, max};
    s.color = color;
    shapes.push_back(std::move(s));
}

// `at` is the point of the text that `anchor` names: with Right the text ends there, with Bottom
// it stands on it.
void Drawing::Text(Vec2 at, std::string text, float size, const Color& color, TextAlignment anchor,
                   float outlineWidth, const Color& outlineColor) {
    Shape s;
    s.kind = Shape::Kind::Text;
    s.points = {at};
    s.text = std::move(text);
    s.size = size;
    s.color = color;
    s.anchor = anchor;
    s.outlineWidth = outlineWidth;
    s.outlineColor = outlineColor;
    shapes.push_back(std::move(s));
}

namespace {

// Corners grow with the radius, within limits: radius 5 would give 7 and is raised to 12, radius
// 11 gives 16, and from about 43 on it stays at 64.
int Segments(float radius) {
    return std::clamp(static_cast<int>(radius * 1.5f), 12, 64);
}

// All texture coordinates point at the middle of the white texture, so the fan shows the plain
// colour.
void AddDisc(eng::ui::DrawList& list, Vec2 c, float r, const Color& color) {
    const int n = Segments(r);
    std::vector<Vec2> pts(static_cast<size_t>(n)), uvs(static_cast<size_t>(n), Vec2(0.5f));
    for (int i = 0; i < n; ++i) {
        const float a = 6.2831853f * static_cast<float>(i) / static_cast<float>(n);
        pts[static_cast<size_t>(i)] = c + r * Vec2(std::cos(a), std::sin(a));
    }
    list.AddFan(eng::render::kWhiteTexture, pts.data(), uvs.data(), n, color);
}

// The corners must go round the outline in order, as they are drawn as a fan; a crossed order
// would fold the quad.
void AddQuadPoints(eng::ui::DrawList& list, const Vec2 (&p)[4], const Color& color) {
    const Vec2 uvs[4] = {Vec2(0.5f), Vec2(0.5f), Vec2(0.5f), Vec2(0.5f)};
    list.AddFan(eng::render::kWhiteTexture, p, uvs, 4, color);
}

// Built from one quad per segment. Neighbours compute their shared edge from the same angle, and
// the last one ends at a full turn, which closes the ring.
void AddRing(eng::ui::DrawList& list, Vec2 c, float r, float width, const Color& color) {
    const int n = Segments(r);
    // The width is centred on the radius: radius 11 and width 3 cover 9.5 to 12.5. A width above
    // twice the radius stops at the centre instead of turning inside out.
    const float in = std::max(0.0f, r - width * 0.5f), out = r + width * 0.5f;
    for (int i = 0; i < n; ++i) {
        const float a0 = 6.2831853f * static_cast<float>(i) / static_cast<float>(n);
        const float a1 = 6.2831853f * static_cast<float>(i + 1) / static_cast<float>(n);
        const Vec2 d0(std::cos(a0), std::sin(a0)), d1(std::cos(a1), std::sin(a1));
        const Vec2 q[4] = {c + in * d0, c + out * d0, c + out * d1, c + in * d1};
        AddQuadPoints(list, q, color);
    }
}

// Draws each segment as its own quad. The joint discs overlap the segments, so they are added only
// for opaque colours, where painting twice does not show, and only for lines wide enough to have
// visible notches.
void AddPolyline(eng::ui::DrawList& list, const std::vector<Vec2>& pts, float width,
                 const Color& color) {
    const float h = width * 0.5f;
    for (size_t i = 0; i + 1 < pts.size(); ++i) {
        const Vec2 a = pts[i], b = pts[i + 1];
        const Vec2 d = b - a;
        const float len = std::sqrt(d.x * d.x + d.y * d.y);
        // Repeated points would divide by zero in the next step. Written as a negation, the test
        // also skips a length that is not a number.
        if (!(len > 1e-4f)) continue;
        // The segment's normal, scaled to half the width: from (0, 0) to (10, 0) at width 3 it is
        // (0, 1.5), so the quad reaches 1.5 to either side.
        const Vec2 n = Vec2(-d.y, d.x) * (h / len);
        const Vec2 q[4] = {a + n, a - n, b - n, b + n};
        AddQuadPoints(list, q, color);
    }
    // Round joints hide the notches between segments of a bent line.
    if (width >= 3.0f && color.a >= 0.999f)
        for (size_t i = 1; i + 1 < pts.size(); ++i) AddDisc(list, pts[i], h, color);
}

/// The rectangle whose `anchor` point is `at`, big enough that a line of text never wraps.
eng::ui::Rect AnchoredRect(Vec2 at, TextAlignment anchor) {
    constexpr float kBox = 8192.0f;
    // Starts centred on the point; the two switches then shift each axis on its own. The text is
    // laid out with the same alignment inside this box, which brings its anchor back to `at`. For
    // Left at x 100 the box runs from 100 to 8292 and stays centred in y.
    float x = at.x - kBox * 0.5f, y = at.y - kBox * 0.5f;
    switch (anchor) {
        case TextAlignment::TopLeft:
        case TextAlignment::Left:
        case TextAlignment::BottomLeft:
            x = at.x;
            break;
        case TextAlignment::TopRight:
        case TextAlignment::Right:
        case TextAlignment::BottomRight:
            x = at.x - kBox;
            break;
        default:
            break;
    }
    // With y up, a top anchor hangs the box below the point and a bottom anchor stands it on the
    // point.
    switch (anchor) {
        case TextAlignment::TopLeft:
        case TextAlignment::Top:
        case TextAlignment::TopRight:
            y = at.y - kBox;
            break;
        case TextAlignment::BottomLeft:
        case TextAlignment::Bottom:
        case TextAlignment::BottomRight:
            y = at.y;
            break;
        default:
            break;
    }
    return eng::ui::Rect{x, y, kBox, kBox};
}

}  // namespace

// Measures one line in pixels so that a layout can reserve room for it. The font is loaded on the
// first call and kept for the rest of the process.
float TextWidth(const std::string& text, float size) {
    // A face of its own: charts are laid out before (or without) any engine.
    static std::unique_ptr<eng::ui::FontAtlas> face = []() -> std::unique_ptr<eng::ui::FontAtlas> {
        try {
            return std::make_unique<eng::ui::FontAtlas>(eng::ui::FontAtlas::DefaultFontPath());
        } catch (const std::exception&) {
            // The null is kept as well: after a failed load, later calls go straight to the
            // estimate and do not try again.
            return nullptr;
        }
    }();
    // The estimate takes 0.62 of the font size per byte, so "clear rate" at 14 counts as 86.8
    // pixels. Characters of several UTF-8 bytes count several times.
    if (!face) return static_cast<float>(text.size()) * size * 0.62f;
    std::vector<eng::ui::TextItem> items;
    // Uses the same parsing and layout as SubmitDrawing, with wrapping off, so that the measured
    // width matches the drawn one.
    eng::ui::ParseRichText(text, items);
    eng::ui::TextStyle style;
    style.fontSize = size;
    style.wordWrap = false;
    eng::ui::TextLayoutResult r;
    eng::ui::LayoutText(*face, items, style, eng::ui::Rect{0, 0, 8192, 8192}, 1.0f, nullptr, r);
    return r.preferredSize.x;
}

// Goes over the shapes twice: first to lay out the texts, then to emit everything in drawing
// order. It needs a live UiSystem and is meant to run inside a render pass, as WriteDrawingPng
// does.
void SubmitDrawing(const Drawing& drawing) {
    eng::ui::UiSystem& ui = eng::ui::UiSystem::Get();
    eng::ui::FontAtlas& font = ui.font();
    // Every text is laid out first: a layout may add glyphs to the atlas, and the atlas texture
    // is brought up to date once, before any quad points into it.
    std::vector<eng::ui::TextLayoutResult> layouts;
    std::vector<eng::ui::TextItem> items;
    for (const Drawing::Shape& s : drawing.shapes) {
        if (s.kind != Drawing::Shape::Kind::Text) continue;
        eng::ui::ParseRichText(s.text, items);
        eng::ui::TextStyle style;
        style.fontSize = s.size;
        style.alignment = s.anchor;
        style.wordWrap = false;
        style.outlineWidth = s.outlineWidth;
        // One layout per text shape, in shape order. The second loop relies on this when it takes
        // them by counter.
        layouts.emplace_back();
        // A changed generation means the atlas moved on during the layout, so this text is laid
        // out once more against the new state.
        for (int attempt = 0; attempt < 2; ++attempt) {
            const uint64_t generation = font.generation();
            eng::ui::LayoutText(font, items, style, AnchoredRect(s.points[0], s.anchor), 1.0f,
                                nullptr, layouts.back());
            if (font.generation() == generation) break;
        }
    }
    const eng::render::TextureId fontTexture = ui.FontTexture();
    eng::ui::DrawList list;
    // Counts text shapes only, so it advances in the Text case and nowhere else.
    size_t text = 0;
    for (const Drawing::Shape& s : drawing.shapes) {
        switch (s.kind) {
            case Drawing::Shape::Kind::Polyline:
                AddPolyline(list, s.points, s.size, s.color);
                break;
            case Drawing::Shape::Kind::Disc:
                AddDisc(list, s.points[0], s.radius, s.color);
                break;
            case Drawing::Shape::Kind::Ring:
                AddRing(list, s.points[0], s.radius, s.size, s.color);
                break;
            case Drawing::Shape::Kind::Rect:
                list.AddQuad(eng::render::kWhiteTexture, s.points[0], s.points[1], Vec2(0.5f),
                             Vec2(0.5f), s.color);
                break;
            case Drawing::Shape::Kind::Text: {
                // The outline fades along with the text: its own alpha is multiplied by the
                // text's.
                const Color outline(eng::Vec3(s.outlineColor), s.outlineColor.a * s.color.a);
                for (const eng::ui::TextQuad& q : layouts[text++].quads) {
                    // The quads below are all drawn from the font texture, which is not where a
                    // sprite's picture would come from.
                    if (q.kind == eng::ui::QuadKind::Sprite) continue;
                    // Whole pixels keep small labels crisp.
                    const Vec2 d = Vec2(std::round(q.min.x), std::round(q.min.y)) - q.min;
                    // Both corners move by the same offset, so the glyph keeps its size and is not
                    // rescaled.
                    list.AddQuad(fontTexture, q.min + d, q.max + d, q.uvMin, q.uvMax,
                                 q.kind == eng::ui::QuadKind::Outline ? outline : s.color);
                }
                break;
            }
        }
    }
    list.Submit();
}

namespace {

// Alpha is left out and written by SvgOpacity as an attribute of its own. The colour (0.98, 0.98,
// 0.97) becomes #fafaf7.
std::string SvgColor(const Color& c) {
    auto byte = [](float v) {
        return static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
    };
    return fmt::format("#{:02x}{:02x}{:02x}", byte(c.r), byte(c.g), byte(c.b));
}

// `what` is "fill" or "stroke". The result starts with a space so it can follow the previous
// attribute directly, and is empty for an opaque colour.
std::string SvgOpacity(const Color& c, const char* what) {
    return c.a >= 0.999f ? std::string() : fmt::format(" {}-opacity=\"{:.3g}\"", what, c.a);
}

// Works byte by byte; UTF-8 sequences pass unchanged because none of their bytes equals one of
// these ASCII characters.
std::string Escape(const std::string& text) {
    std::string out;
    for (char ch : text) {
        switch (ch) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            default:
                out += ch;
        }
    }
    return out;
}

}  // namespace

std::string DrawingToSvg(const Drawing& d) {
    const float h = static_cast<float>(d.height);
    auto X = [](float x) { return fmt::format("{:.1f}", x); };
    // SVG counts y from the top edge down: in a drawing 560 high, y 64 becomes 496.
    auto Y = [h](float y) { return fmt::format("{:.1f}", h - y); };
    std::string out = fmt::format(
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"{0}\" height=\"{1}\" viewBox=\"0 0 {0} "
        "{1}\" "
        "font-family=\"DejaVu Sans, sans-serif\" font-weight=\"bold\">\n",
        d.width, d.height);
    for (const Drawing::Shape& s : d.shapes) {
        switch (s.kind) {
            case Drawing::Shape::Kind::Polyline: {
                std::string pts;
                for (const Vec2& p : s.points) pts += X(p.x) + "," + Y(p.y) + " ";
                if (!pts.empty()) pts.pop_back();
                out += fmt::format(
                    "<polyline points=\"{}\" fill=\"none\" stroke=\"{}\"{} stroke-width=\"{:.1f}\" "
                    "stroke-linejoin=\"round\" stroke-linecap=\"butt\"/>\n",
                    pts, SvgColor(s.color), SvgOpacity(s.color, "stroke"), s.size);
                break;
            }
            case Drawing::Shape::Kind::Disc:
                out += fmt::format("<circle cx=\"{}\" cy=\"{}\" r=\"{:.1f}\" fill=\"{}\"{}/>\n",
                                   X(s.points[0].x), Y(s.points[0].y), s.radius, SvgColor(s.color),
                                   SvgOpacity(s.color, "fill"));
                break;
            case Drawing::Shape::Kind::Ring:
                out += fmt::format(
                    "<circle cx=\"{}\" cy=\"{}\" r=\"{:.1f}\" fill=\"none\" stroke=\"{}\"{} "
                    "stroke-width=\"{:.1f}\"/>\n",
                    X(s.points[0].x), Y(s.points[0].y), s.radius, SvgColor(s.color),
                    SvgOpacity(s.color, "stroke"), s.size);
                break;
            case Drawing::Shape::Kind::Rect: {
                // SVG wants the upper left corner and a positive size. After the flip that corner
                // has the larger y of the two, hence max for y but min for x.
                const Vec2 a = s.points[0], b = s.points[1];
                out += fmt::format(
                    "<rect x=\"{}\" y=\"{}\" width=\"{:.1f}\" height=\"{:.1f}\" fill=\"{}\"{}/>\n",
                    X(std::min(a.x, b.x)), Y(std::max(a.y, b.y)), std::abs(b.x - a.x),
                    std::abs(b.y - a.y), SvgColor(s.color), SvgOpacity(s.color, "fill"));
                break;
            }
            case Drawing::Shape::Kind::Text: {
                // These defaults centre the text on its point in both directions; each switch
                // changes one of them.
                const char* anchor = "middle";
                const char* baseline = "central";
                switch (s.anchor) {
                    case TextAlignment::TopLeft:
                    case TextAlignment::Left:
                    case TextAlignment::BottomLeft:
                        anchor = "start";
                        break;
                    case TextAlignment::TopRight:
                    case TextAlignment::Right:
                    case TextAlignment::BottomRight:
                        anchor = "end";
                        break;
                    default:
                        break;
                }
                // A top anchor puts the upper edge of the text at the point, so it hangs below,
                // matching AnchoredRect.
                switch (s.anchor) {
                    case TextAlignment::TopLeft:
                    case TextAlignment::Top:
                    case TextAlignment::TopRight:
                        baseline = "hanging";
                        break;
                    case TextAlignment::BottomLeft:
                    case TextAlignment::Bottom:
                    case TextAlignment::BottomRight:
                        baseline = "text-after-edge";
                        break;
                    default:
                        break;
                }
                std::string outline;
                // An SVG stroke lies half inside the glyph, and `paint-order` lets the fill cover
                // that half. Doubling the width leaves the asked width visible: 2 is written as 4.
                if (s.outlineWidth > 0.0f)
                    outline = fmt::format(
                        " stroke=\"{}\" stroke-width=\"{:.1f}\" paint-order=\"stroke\" "
                        "stroke-linejoin=\"round\"",
                        SvgColor(s.outlineColor), s.outlineWidth * 2.0f);
                out += fmt::format(
                    "<text x=\"{}\" y=\"{}\" font-size=\"{:.1f}\" text-anchor=\"{}\" "
                    "dominant-baseline=\"{}\" fill=\"{}\"{}{}>{}</text>\n",
                    X(s.points[0].x), Y(s.points[0].y), s.size, anchor, baseline, SvgColor(s.color),
                    SvgOpacity(s.color, "fill"), outline, Escape(s.text));
                break;
            }
        }
    }
    out += "</svg>\n";
    return out;
}

// Brings up an engine of its own for a single frame. The order matters: display, then UI system,
// then overlay pass, then the frame, and only then is there a picture to save. On failure `error`
// holds the message.
bool WriteDrawingPng(const Drawing& drawing, const std::string& path, std::string& error) {
    eng::EngineConfig config;
    eng::Engine engine(config);
    eng::render::DisplayConfig display;
    display.mode = eng::render::DisplayMode::Offscreen;
    // The display takes the drawing's size, so one drawing unit is one pixel.
    display.width = drawing.width;
    display.height = drawing.height;
    if (!eng::render::Install(engine, display)) {
        error = "no offscreen GL context could be made (see the log)";
        return false;
    }
    eng::ui::UiSystem::Get();  // before the frame: not from inside the renderer's pass
    // The pass holds a reference to `drawing`, which stays valid through the frame run below.
    eng::render::AddOverlayPass([&drawing] { SubmitDrawing(drawing); });
    engine.Frame(1.0f / 60.0f);
    if (!eng::render::SaveScreenshot(path)) {
        error = "cannot write '" + path + "' (see the log)";
        return false;
    }
    return true;
}

namespace {
// Ignores case in `s` only, so `suffix` must be given in lower case: "Chart.PNG" ends with ".png".
// The cast is needed because std::tolower is undefined for negative values.
bool EndsWith(const std::string& s, const char* suffix) {
    const std::string x(suffix);
    if (s.size() < x.size()) return false;
    for (size_t i = 0; i < x.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(s[s.size() - x.size() + i])) != x[i])
            return false;
    return true;
}
}  // namespace

bool IsDrawingPath(const std::string& path) {
    return EndsWith(path, ".png") || EndsWith(path, ".svg");
}

// Whatever does not end in .svg is written as PNG, so a caller should ask IsDrawingPath first.
bool WriteDrawing(const Drawing& drawing, const std::string& path, std::string& error) {
    if (EndsWith(path, ".svg"))
        return eng::files::WriteFileAtomic(path, DrawingToSvg(drawing), &error);
    return WriteDrawingPng(drawing, path, error);
}

// Lets a caller refuse a path before spending time on the work. It describes the moment of the
// call, so the write itself can still fail and must be checked.
bool CanWrite(const std::string& path, std::string& error) {
    namespace fs = std::filesystem;
    std::error_code ec;
    if (path.empty()) {
        error = "no file named";
        return false;
    }
    // With `ec` passed, the filesystem calls report errors through it instead of throwing; a path
    // that does not exist simply gives false.
    if (fs::is_directory(path, ec)) {
        error = "'" + path + "' is a folder";
        return false;
    }
    // The folders missing on the way are made when the file is written: the nearest one that
    // exists must be a folder that takes new entries.
    fs::path dir = fs::path(path).parent_path();
    // A bare name such as "chart.svg" has no parent part and goes into the current folder.
    if (dir.empty()) dir = ".";
    // Climbs to the nearest existing folder: for "/data/a/b/c.png" with only "/data" present, it
    // tries "/data/a/b", then "/data/a", and stops at "/data".
    while (!fs::exists(dir, ec)) {
        if (!dir.has_parent_path() || dir.parent_path() == dir) break;
        dir = dir.parent_path();
    }
    if (!fs::is_directory(dir, ec)) {
        error = fmt::format("cannot write '{}': '{}' is not a folder", path, dir.string());
        return false;
    }
    // Making an entry in a folder takes both write and search permission on it.
    if (access(dir.c_str(), W_OK | X_OK) != 0) {
        error =
            fmt::format("cannot write '{}': the folder '{}' is not writable", path, dir.string());
        return false;
    }
    return true;
}

}  // namespace tools
