// Text layout: UTF-8 with inline sprite tags parsed into items, then broken into lines (word
// wrap, explicit newlines), aligned inside a rectangle and turned into glyph, outline and
// sprite quads. Pure CPU work on a FontAtlas; the Text components cache its result.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "core/Math.h"
#include "ui/RectTransform.h"

namespace eng::ui {

class FontAtlas;
class SpriteAtlas;
struct Sprite;

/// Where the lines sit in the rectangle: vertical then horizontal placement.
enum class TextAlignment {
    TopLeft,
    Top,
    TopRight,
    Left,
    Center,
    Right,
    BottomLeft,
    Bottom,
    BottomRight,
};

/// One unit of text: a code point, or an inline sprite (sprite >= 0: sheet entry N).
struct TextItem {
    uint32_t codepoint = 0;
    int sprite = -1;
    bool operator==(const TextItem&) const = default;
};

/// Parses UTF-8 text into items. "<sprite=N>" (N decimal, no spaces) becomes sprite N;
/// anything else, malformed tags and invalid UTF-8 bytes included, stays literal text
/// (invalid bytes read as U+FFFD).
void ParseRichText(std::string_view text, std::vector<TextItem>& out);

struct TextStyle {
    float fontSize = 36.0f;  ///< em size in local units
    TextAlignment alignment = TextAlignment::Center;
    bool wordWrap = true;
    float lineSpacing = 1.0f;   ///< multiple of the face's line height
    float outlineWidth = 0.0f;  ///< local units; 0: no outline
};

enum class QuadKind : uint8_t { Outline, Fill, Sprite };

struct TextQuad {
    QuadKind kind = QuadKind::Fill;
    Vec2 min{0.0f}, max{0.0f};  ///< local units, y up
    Vec2 uvMin{0.0f}, uvMax{0.0f};
    const Sprite* sprite = nullptr;  ///< for QuadKind::Sprite
};

struct TextLayoutResult {
    /// Outline quads first (so no outline covers a neighbour's fill), then fills and sprites
    /// in reading order.
    std::vector<TextQuad> quads;
    int lineCount = 0;
    /// Widest line and height of the block of lines, local units.
    Vec2 preferredSize{0.0f};
    /// The raster size used: em size in screen pixels.
    int pixelSize = 0;
    /// The font atlas generation the texture coordinates belong to.
    uint64_t generation = 0;

    // Reused between layouts.
    struct Line {
        size_t start, end;
        float width;
    };
    std::vector<Line> lines;
    std::vector<float> advances;
    std::vector<TextQuad> fills;
};

/// Lays out `items` in `rect` (local units). `pxPerUnit`: screen pixels per local unit, which
/// picks the raster size; `sheet`: where inline sprites come from (null: they are skipped).
void LayoutText(FontAtlas& font, const std::vector<TextItem>& items, const TextStyle& style,
                const Rect& rect, float pxPerUnit, const SpriteAtlas* sheet, TextLayoutResult& out);

}  // namespace eng::ui
