// The inspector's panel, drawn over the game: the scene tree, the selected object's fields and
// the paused badge, laid out for a tall or a wide window.
#include "aids/Inspector.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "render/Screen.h"
#include "ui/FontAtlas.h"
#include "ui/UiSystem.h"

using namespace eng;

namespace aids {
namespace {

// Colours of the panel (straight alpha).
const Color kPanel(0.04f, 0.05f, 0.09f, 0.74f);
const Color kBar(0.10f, 0.13f, 0.24f, 0.92f);
const Color kSelection(0.22f, 0.42f, 0.95f, 0.75f);
const Color kText(1.0f, 1.0f, 1.0f, 1.0f);
const Color kDim(0.62f, 0.64f, 0.70f, 1.0f);
const Color kComponent(0.55f, 0.82f, 1.0f, 1.0f);
const Color kHeader(1.0f, 0.84f, 0.40f, 1.0f);
const Color kFieldName(0.74f, 0.78f, 0.88f, 1.0f);
const Color kPaused(0.95f, 0.35f, 0.30f, 0.92f);

/// Draws text with its baseline at pen.y, cut with an ellipsis at maxX; returns the end x.
float DrawText(ui::DrawList& dl, ui::FontAtlas& font, render::TextureId tex, int px, Vec2 pen,
               const std::string& text, const Color& color, float maxX) {
    // Decodes UTF-8 into code points. The lead byte tells how many bytes follow and the mask keeps
    // its payload bits: for C2 B7, C2 & 1F is 02, then 02 << 6 | 37 gives B7, the middle dot.
    std::vector<uint32_t> cps;
    for (size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        uint32_t cp = c;
        int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
        if (extra) cp = c & (0x3F >> extra);
        ++i;
        // Text that ends in the middle of a character stops the loop here instead of reading past
        // the end.
        for (; extra > 0 && i < text.size(); --extra, ++i)
            cp = (cp << 6) | (static_cast<unsigned char>(text[i]) & 0x3F);
        cps.push_back(cp);
    }
    // The full width is measured first, so room for the ellipsis is set aside only when the text
    // really has to be cut.
    float width = 0.0f;
    for (uint32_t cp : cps) width += font.GetGlyph(cp, px).advance;
    const bool cut = pen.x + width > maxX;
    const float ellipsis = cut ? font.GetGlyph(0x2026, px).advance : 0.0f;
    for (uint32_t cp : cps) {
        const ui::Glyph& g = font.GetGlyph(cp, px);
        // With maxX at 100 and an ellipsis 10 wide, a glyph is drawn only if it ends at 90 or
        // before. The ellipsis itself is dropped when even that does not fit.
        if (cut && pen.x + g.advance > maxX - ellipsis) {
            const ui::Glyph& e = font.GetGlyph(0x2026, px);
            if (pen.x + e.advance <= maxX) {
                const Vec2 mn = pen + e.offset;
                dl.AddQuad(tex, mn, mn + e.size, e.uvMin, e.uvMax, color);
                pen.x += e.advance;
            }
            break;
        }
        // Glyphs without an area, such as a space, need no quad but still move the pen.
        if (g.size.x > 0 && g.size.y > 0) {
            const Vec2 mn = pen + g.offset;
            dl.AddQuad(tex, mn, mn + g.size, g.uvMin, g.uvMax, color);
        }
        pen.x += g.advance;
    }
    return pen.x;
}

// Counts one glyph per character by skipping UTF-8 continuation bytes. Characters beyond ASCII are
// measured as an 'M', so the width is exact for ASCII and an estimate otherwise.
float TextWidth(ui::FontAtlas& font, int px, const std::string& text) {
    float w = 0.0f;
    for (unsigned char c : text)
        if ((c & 0xC0) != 0x80) w += font.GetGlyph(c < 0x80 ? c : 'M', px).advance;
    return w;
}

}  // namespace

void Inspector::Draw() {
    const render::ScreenSize screen = render::Screen();
    // Y grows upwards from the bottom edge: the title bar ends at H, and the rows go down by
    // subtracting line heights.
    const float W = static_cast<float>(screen.width), H = static_cast<float>(screen.height);
    ui::UiSystem& ui = ui::UiSystem::Get();
    ui::FontAtlas& font = ui.font();
    // The text size follows the shorter side: 720 gives 21 pixels, while 1080 gives 32, held to
    // 28.
    const int px = std::clamp(static_cast<int>(std::lround(std::min(W, H) / 34.0f)), 12, 28);
    const float lh = std::ceil(font.Metrics(px).lineHeight * 1.05f);
    const float ascent = std::ceil(font.Metrics(px).ascender);
    const float pad = std::round(px * 0.6f);
    const render::TextureId tex = ui.FontTexture();
    const render::TextureId white = render::kWhiteTexture;
    ui::DrawList dl;

    if (open_) {
        // Runs every drawn frame, before selectedRow and the row loop, so both work on the tree as
        // it is now.
        Refresh();
        dl.AddQuad(white, {0, 0}, {W, H}, {0, 0}, {1, 1}, kPanel);
        // Title bar and key help.
        const float barH = lh + pad;
        dl.AddQuad(white, {0, H - barH}, {W, H}, {0, 0}, {1, 1}, kBar);
        float x = DrawText(dl, font, tex, px, {pad, H - pad * 0.5f - ascent}, "Inspector", kHeader, W);
        DrawText(dl, font, tex, px, {x + pad, H - pad * 0.5f - ascent},
                 "\u2191\u2193\u2190\u2192 tree \u00B7 PgUp/PgDn fields \u00B7 P pause \u00B7 F6 step \u00B7 F4 close",
                 kDim, W - pad);

        // Tree above the fields in a tall window, beside them in a wide one.
        const bool wide = W > H;
        const float top = H - barH - pad * 0.5f;
        const float treeRight = wide ? std::round(W * 0.42f) : W;
        const float treeBottom = wide ? pad : std::round(H * 0.5f);
        // At least one line, however small the window. If 22 lines fit and there are 30 rows, 21
        // rows are shown and the last line holds the count.
        const int fit = std::max(1, static_cast<int>((top - treeBottom) / lh));
        // A long tree gives its last line to the "row of rows" count.
        const int visible = static_cast<int>(rows_.size()) > fit ? std::max(1, fit - 1) : fit;
        const int sel = selectedRow();
        // Scrolls only as far as needed to show the selection: with 10 visible rows from row 0,
        // selecting row 12 moves the start to 3, showing rows 3 to 12.
        if (sel >= 0) {
            if (sel < treeScroll_) treeScroll_ = sel;
            if (sel >= treeScroll_ + visible) treeScroll_ = sel - visible + 1;
        }
        // When the tree has shrunk, this pulls the view back so that no empty lines are left at
        // its end.
        treeScroll_ = std::clamp(treeScroll_, 0, std::max(0, static_cast<int>(rows_.size()) - visible));
        for (int i = 0; i < visible && treeScroll_ + i < static_cast<int>(rows_.size()); ++i) {
            const Row& row = rows_[treeScroll_ + i];
            const float y = top - (i + 1) * lh;
            if (treeScroll_ + i == sel)
                dl.AddQuad(white, {0, y}, {treeRight, y + lh}, {0, 0}, {1, 1}, kSelection);
            const RowParts p = PartsOf(row);
            GameObject* go = row.object.get();
            // Dimmed when the object or a parent is off, whereas the "(inactive)" text reflects
            // only the object's own flag.
            const bool on = go && go->activeInHierarchy();
            // Splits the height the ascent leaves free equally above and below, which centres the
            // text in its line.
            const float base = y + (lh - ascent) * 0.5f;
            float cx = pad + row.depth * px * 1.1f;
            // Each piece starts where the one before ended, and all share one right limit, so a
            // long name crowds out the components and not the fields beside the tree.
            cx = DrawText(dl, font, tex, px, {cx, base}, p.fold + p.name, on ? kText : kDim, treeRight - pad);
            if (!p.state.empty()) cx = DrawText(dl, font, tex, px, {cx, base}, p.state, kDim, treeRight - pad);
            if (!p.components.empty())
                DrawText(dl, font, tex, px, {cx + px, base}, p.components, kComponent, treeRight - pad);
        }
        // Room for a fixed "0000/0000" keeps the left edge still while the numbers change. Rows
        // count from 1 here.
        if (rows_.size() > static_cast<size_t>(visible))
            DrawText(dl, font, tex, px, {treeRight - pad - TextWidth(font, px, "0000/0000"), treeBottom + 2},
                     fmt::format("{}/{}", std::max(sel, 0) + 1, rows_.size()), kDim, treeRight);

        // Fields of the selection.
        const float left = wide ? treeRight + pad : pad;
        const float fieldsTop = wide ? top : treeBottom - pad * 0.5f;
        if (!wide)
            dl.AddQuad(white, {0, treeBottom - 2}, {W, treeBottom}, {0, 0}, {1, 1}, kBar);
        else
            dl.AddQuad(white, {treeRight, 0}, {treeRight + 2, top}, {0, 0}, {1, 1}, kBar);
        const std::vector<Line> lines = FieldLines();
        const int fieldRows = std::max(1, static_cast<int>((fieldsTop - pad) / lh));
        // Bounds the scroll that PageDown raises freely, and pulls it back when the selection has
        // fewer lines than before.
        fieldScroll_ = std::clamp(fieldScroll_, 0, std::max(0, static_cast<int>(lines.size()) - fieldRows));
        float nameCol = 0.0f;
        // All lines are measured, not just the visible ones, so the value column stays put while
        // scrolling. The cap below keeps a long name from pushing the values off the panel.
        for (const Line& l : lines)
            if (l.kind == LineKind::Field)
                nameCol = std::max(nameCol, TextWidth(font, px, l.text));
        nameCol = std::min(nameCol + px * 1.5f, (W - left) * 0.45f);
        for (int i = 0; i < fieldRows && fieldScroll_ + i < static_cast<int>(lines.size()); ++i) {
            const Line& l = lines[fieldScroll_ + i];
            const float base = fieldsTop - (i + 1) * lh + (lh - ascent) * 0.5f;
            switch (l.kind) {
                case LineKind::Title: DrawText(dl, font, tex, px, {left, base}, l.text, kText, W - pad); break;
                case LineKind::Info: DrawText(dl, font, tex, px, {left, base}, l.text, kDim, W - pad); break;
                case LineKind::Component:
                    DrawText(dl, font, tex, px, {left, base}, l.text, kHeader, W - pad);
                    break;
                case LineKind::Field: {
                    DrawText(dl, font, tex, px, {left + px, base}, l.text, kFieldName, left + nameCol);
                    // Values start one text size to the right of where names are cut, so the two
                    // never touch.
                    DrawText(dl, font, tex, px, {left + px + nameCol, base}, l.value, kText, W - pad);
                    break;
                }
            }
        }
    }

    // Separate from the panel, so the badge shows with the panel closed as well; drawn last, it
    // lies over the panel's lower right corner.
    if (paused_) {
        const std::string text = fmt::format("PAUSED \u00B7 frame {} \u00B7 F6 step \u00B7 P resume",
                                             Engine::Current().time().frameCount);
        const float w = TextWidth(font, px, text) + 2 * pad;
        const float y = pad;
        dl.AddQuad(white, {W - w, y}, {W, y + lh + pad}, {0, 0}, {1, 1}, kPaused);
        DrawText(dl, font, tex, px, {W - w + pad, y + pad * 0.5f + (lh - ascent) * 0.5f}, text, kText, W);
    }

    // Has to come before Submit, since the quads collected above may use glyphs first requested
    // during this call.
    ui.FontTexture();  // uploads the glyphs made above
    dl.Submit();
}

}  // namespace aids
