// A flat picture for the level tools: lines, discs, rings, rectangles and texts in pixels. It
// is drawn over a rendered frame through the renderer's 2D pass (texts with the game's own
// text renderer), written as PNG on its own offscreen context, or written as SVG; all three
// read the same list, so a chart looks the same in either file.
#pragma once

#include <string>
#include <vector>

#include "core/Math.h"
#include "ui/TextLayout.h"

namespace tools {

struct Drawing {
    /// Pixels, origin at the bottom-left, y up (as the renderer's 2D pass and screen points).
    int width = 0, height = 0;

    struct Shape {
        enum class Kind { Polyline, Disc, Ring, Rect, Text };
        Kind kind = Kind::Rect;
        /// Polyline: its points; Disc and Ring: the centre; Rect: lower-left and upper-right.
        std::vector<eng::Vec2> points;
        /// Polyline and Ring: line width; Disc and Ring: radius (to the middle of a ring's
        /// line); Text: em size. Pixels.
        float size = 1.0f;
        float radius = 0.0f;
        eng::Color color{1.0f};
        std::string text;
        /// Where `points[0]` sits on the text: TopLeft puts the text's top-left corner there.
        eng::ui::TextAlignment anchor = eng::ui::TextAlignment::Center;
        float outlineWidth = 0.0f;  ///< texts: pixels, 0 for none
        eng::Color outlineColor{0.0f, 0.0f, 0.0f, 1.0f};
    };
    /// In drawing order: later shapes cover earlier ones.
    std::vector<Shape> shapes;

    void Polyline(std::vector<eng::Vec2> points, float width, const eng::Color& color);
    void Line(eng::Vec2 a, eng::Vec2 b, float width, const eng::Color& color) {
        Polyline({a, b}, width, color);
    }
    void Disc(eng::Vec2 centre, float radius, const eng::Color& color);
    void Ring(eng::Vec2 centre, float radius, float width, const eng::Color& color);
    void Rect(eng::Vec2 min, eng::Vec2 max, const eng::Color& color);
    void Text(eng::Vec2 at, std::string text, float size, const eng::Color& color,
              eng::ui::TextAlignment anchor = eng::ui::TextAlignment::Center,
              float outlineWidth = 0.0f, const eng::Color& outlineColor = {0, 0, 0, 1});
};

/// The width in pixels of one line of text at an em size, in the face texts are drawn with
/// (measured without an engine; estimated when the face cannot be opened).
float TextWidth(const std::string& text, float size);

/// Queues the drawing on this frame's 2D pass (call from an overlay pass; the UI system must
/// exist already, see ui::UiSystem::Get).
void SubmitDrawing(const Drawing& drawing);

/// The drawing as an SVG document.
std::string DrawingToSvg(const Drawing& drawing);

/// Draws the drawing alone on an offscreen context of its size and writes it as PNG (atomically).
/// Only in a process without an engine of its own. False with the reason in `error`.
bool WriteDrawingPng(const Drawing& drawing, const std::string& path, std::string& error);

/// Writes the drawing as PNG or SVG by the path's extension (".png", ".svg").
bool WriteDrawing(const Drawing& drawing, const std::string& path, std::string& error);

/// True for a path the drawing can be written to by its extension.
bool IsDrawingPath(const std::string& path);

/// Checks that a file can be made at `path` (its folder exists and takes files), before long
/// work whose result would go there. False with the reason in `error`.
bool CanWrite(const std::string& path, std::string& error);

}  // namespace tools
