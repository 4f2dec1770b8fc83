// Text layout: rich-text parsing, line breaking, alignment and quad generation.
#include "ui/TextLayout.h"

#include <algorithm>
#include <cmath>

#include "ui/FontAtlas.h"
#include "ui/Sprite.h"

namespace eng::ui {

namespace {

// Converts a string into positioned, textured quads in two stages. ParseRichText decodes UTF-8 and
// inline sprite tags into items; LayoutText measures the items, breaks them into lines, places the
// block by its alignment and emits the quads. Glyphs are measured in whole raster pixels and
// scaled back to local units, so the result fits the rectangle's units at any raster scale. The
// item, advance and line lists share item indices, which ties the stages together.
constexpr uint32_t kReplacement = 0xFFFD;
// Inline sprites: height and baseline offset as fractions of the em size.
constexpr float kSpriteHeight = 1.1f;
// Together with the height this places a sprite from 0.17 em below the baseline to 0.93 em above
// it.
constexpr float kSpriteDrop = 0.17f;
constexpr float kSpriteGap = 0.06f;

/// Decodes one UTF-8 sequence at s[i]; advances i.
uint32_t DecodeUtf8(std::string_view s, size_t& i) {
    auto b = static_cast<uint8_t>(s[i]);
    // The lead byte's high bits give the length; 0 marks a stray continuation byte or an invalid
    // lead.
    int len = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
    if (len == 0 || i + len > s.size()) {
        ++i;
        return b < 0x80 ? b : kReplacement;
    }
    uint32_t cp = len == 1 ? b : len == 2 ? (b & 0x1F) : len == 3 ? (b & 0x0F) : (b & 0x07);
    for (int k = 1; k < len; ++k) {
        auto c = static_cast<uint8_t>(s[i + k]);
        // Skips only the lead byte, so the byte that broke the sequence is decoded on its own:
        // 0xC3 followed by 'A' gives the replacement character and then 'A'.
        if ((c >> 6) != 2) {
            ++i;
            return kReplacement;
        }
        // Each continuation byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC, the euro
        // sign.
        cp = (cp << 6) | (c & 0x3F);
    }
    i += len;
    return cp;
}

/// "<sprite=N>" at s[i]: N and the tag's length, or -1.
int MatchSpriteTag(std::string_view s, size_t i, size_t& length) {
    constexpr std::string_view kOpen = "<sprite=";
    if (s.substr(i, kOpen.size()) != kOpen) return -1;
    size_t j = i + kOpen.size();
    long n = 0;
    size_t digits = 0;
    // Six digits at most keep the number far from overflow. A seventh digit stands where '>' is
    // expected, so the tag does not match and is shown as plain text.
    while (j < s.size() && s[j] >= '0' && s[j] <= '9' && digits < 6)
        n = n * 10 + (s[j++] - '0'), ++digits;
    if (digits == 0 || j >= s.size() || s[j] != '>') return -1;
    length = j + 1 - i;
    return static_cast<int>(n);
}

bool IsSpace(const TextItem& it) {
    return it.sprite < 0 && (it.codepoint == ' ' || it.codepoint == '\t');
}

}  // namespace

void ParseRichText(std::string_view text, std::vector<TextItem>& out) {
    out.clear();
    size_t i = 0;
    while (i < text.size()) {
        size_t len = 0;
        if (text[i] == '<') {
            int n = MatchSpriteTag(text, i, len);
            if (n >= 0) {
                out.push_back({0, n});
                i += len;
                continue;
            }
        }
        out.push_back({DecodeUtf8(text, i), -1});
    }
}

void LayoutText(FontAtlas& font, const std::vector<TextItem>& items, const TextStyle& style,
                const Rect& rect, float pxPerUnit, const SpriteAtlas* sheet,
                TextLayoutResult& out) {
    out.quads.clear();
    out.fills.clear();
    out.lines.clear();
    out.advances.clear();
    out.lineCount = 0;
    out.preferredSize = Vec2(0.0f);
    // Taken before any glyph is fetched, so a caller can compare it with the font's generation
    // afterwards and see whether the atlas changed during the layout.
    out.generation = font.generation();
    if (style.fontSize <= 0.0f || pxPerUnit <= 0.0f) return;

    const int px = std::clamp(static_cast<int>(std::lround(style.fontSize * pxPerUnit)), 1, 512);
    // Derived from the rounded and clamped pixel size, so the text keeps its local size whatever
    // was rasterised: 36 units at 1.5 pixels per unit give 54 pixels and a unit of 0.667.
    const float unit = style.fontSize / px;  // local units per raster pixel
    // A positive outline width gives at least one pixel, however small the scale.
    const int outlinePx =
        style.outlineWidth > 0.0f
            ? std::clamp(static_cast<int>(std::lround(style.outlineWidth * pxPerUnit)), 1, 64)
            : 0;
    out.pixelSize = px;
    const FaceMetrics fm = font.Metrics(px);
    const float ascender = fm.ascender * unit, descender = fm.descender * unit;
    const float lineHeight = fm.lineHeight * unit * style.lineSpacing;

    auto spriteOf = [&](const TextItem& it) {
        // With no sheet or an index out of range this is null, and the item then takes no width
        // and draws nothing.
        return sheet ? sheet->SheetSprite(it.sprite) : nullptr;
    };
    auto spriteWidth = [&](const Sprite* s) {
        return s->size.y > 0 ? style.fontSize * kSpriteHeight * s->size.x / s->size.y : 0.0f;
    };

    // Advances, kerning folded into the previous item.
    for (size_t i = 0; i < items.size(); ++i) {
        const TextItem& it = items[i];
        float a = 0.0f;
        if (it.sprite >= 0) {
            if (const Sprite* s = spriteOf(it)) a = spriteWidth(s) + style.fontSize * kSpriteGap;
        } else if (it.codepoint != '\n') {
            a = font.GetGlyph(it.codepoint, px).advance * unit;
            if (i + 1 < items.size() && items[i + 1].sprite < 0)
                a += font.Kerning(it.codepoint, items[i + 1].codepoint, px) * unit;
        }
        // Newlines and missing sprites get a zero entry too, so that advances[i] belongs to
        // items[i].
        out.advances.push_back(a);
    }

    // Lines: break at newlines, and when wrapping, after the last space that keeps the line
    // inside the width (or inside a word too long for any line).
    const float maxWidth = style.wordWrap ? rect.width : INFINITY;
    size_t start = 0;
    // Allowing start to equal the item count gives an empty text one line, and a text ending in a
    // newline an empty last line.
    while (start <= items.size()) {
        float x = 0.0f;
        size_t i = start, lastSpace = SIZE_MAX;
        size_t end = items.size(), next = items.size() + 1;
        for (; i < items.size(); ++i) {
            if (items[i].sprite < 0 && items[i].codepoint == '\n') {
                end = i;
                next = i + 1;
                break;
            }
            if (IsSpace(items[i])) lastSpace = i;
            // Requiring i > start puts at least one item on a line, so the loop advances even when
            // a single glyph is wider than the box. Spaces may run past the edge, and the small
            // tolerance absorbs rounding.
            if (x + out.advances[i] > maxWidth + 1e-3f && i > start && !IsSpace(items[i])) {
                if (lastSpace != SIZE_MAX && lastSpace > start) {
                    // With advances of 10 and a width of 35, "ab cd" overflows at 'c' and breaks
                    // at the space: the lines are "ab" and "cd", and the space belongs to neither.
                    end = lastSpace;
                    next = lastSpace + 1;
                } else {
                    // No usable space on this line, so the word is cut before the item that did
                    // not fit.
                    end = i;
                    next = i;
                }
                break;
            }
            x += out.advances[i];
        }
        float w = 0.0f;
        // Trailing spaces are left out of the width, otherwise centred and right-aligned lines
        // would sit too far left.
        size_t trimmed = end;
        while (trimmed > start && IsSpace(items[trimmed - 1])) --trimmed;
        for (size_t k = start; k < trimmed; ++k) w += out.advances[k];
        out.lines.push_back({start, trimmed, w});
        out.preferredSize.x = std::max(out.preferredSize.x, w);
        // next stays one past the item count when the line reached the end of the text without a
        // break.
        if (next > items.size()) break;
        start = next;
    }
    const int n = static_cast<int>(out.lines.size());
    out.lineCount = n;
    const float blockHeight = ascender - descender + (n - 1) * lineHeight;
    out.preferredSize.y = blockHeight;

    // The alignment's value is read as a cell of a 3x3 grid, row by row from the top: 5 is row 1,
    // column 2, the middle right. Reordering the enum would break this.
    const int row = static_cast<int>(style.alignment) / 3,
              col = static_cast<int>(style.alignment) % 3;
    float baseline = row == 0   ? rect.yMax() - ascender
                     : row == 1 ? rect.center().y + blockHeight * 0.5f - ascender
                                : rect.yMin() - descender + (n - 1) * lineHeight;

    for (const auto& line : out.lines) {
        float x = col == 0   ? rect.xMin()
                  : col == 1 ? rect.center().x - line.width * 0.5f
                             : rect.xMax() - line.width;
        for (size_t k = line.start; k < line.end; ++k) {
            const TextItem& it = items[k];
            if (it.sprite >= 0) {
                if (const Sprite* s = spriteOf(it)) {
                    Vec2 mn(x, baseline - style.fontSize * kSpriteDrop);
                    Vec2 mx = mn + Vec2(spriteWidth(s), style.fontSize * kSpriteHeight);
                    out.fills.push_back({QuadKind::Sprite, mn, mx, s->uvMin, s->uvMax, s});
                }
            } else if (it.codepoint != ' ') {
                const Glyph& g = font.GetGlyph(it.codepoint, px);
                if (g.size.x > 0) {
                    Vec2 mn = Vec2(x, baseline) + g.offset * unit;
                    out.fills.push_back(
                        {QuadKind::Fill, mn, mn + g.size * unit, g.uvMin, g.uvMax, nullptr});
                }
                // Outlines go straight to quads while fills wait in their own list, so no outline
                // covers a neighbouring letter once the fills are appended last.
                if (outlinePx > 0) {
                    const Glyph& o = font.GetGlyph(it.codepoint, px, outlinePx);
                    if (o.size.x > 0) {
                        Vec2 mn = Vec2(x, baseline) + o.offset * unit;
                        out.quads.push_back(
                            {QuadKind::Outline, mn, mn + o.size * unit, o.uvMin, o.uvMax, nullptr});
                    }
                }
            }
            // Advances even when nothing was drawn, so spaces and glyphs without a bitmap keep
            // their room.
            x += out.advances[k];
        }
        // y points up, so later lines have smaller baselines.
        baseline -= lineHeight;
    }
    out.quads.insert(out.quads.end(), out.fills.begin(), out.fills.end());
}

}  // namespace eng::ui
