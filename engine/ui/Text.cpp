// Text: cached layout and its quads.
#include "ui/Text.h"

#include <cmath>

#include "ui/FontAtlas.h"
#include "ui/Sprite.h"
#include "ui/UiSystem.h"

namespace eng::ui {

namespace {
// Lays a canvas text out on demand and turns the result into draw quads. Populate calls LayoutNow,
// which returns early while the text, style, rectangle, scale, sheet and font atlas generation
// match the cached ones, then emits the cached quads with the current colours. Colours are
// therefore not part of the cache key, and changing them costs no layout.
bool SameStyle(const TextStyle& a, const TextStyle& b) {
    return a.fontSize == b.fontSize && a.alignment == b.alignment && a.wordWrap == b.wordWrap &&
           a.lineSpacing == b.lineSpacing && a.outlineWidth == b.outlineWidth;
}
}  // namespace

void Text::LayoutNow(UiSystem& ui, float pxPerUnit) {
    // Uses the rectangle of the last resolve without resolving again, so the element must have
    // been resolved before this call.
    RectTransform* rt = rectTransform();
    Rect r = rt ? rt->lastRect() : Rect{};
    TextStyle style{fontSize, alignment, wordWrap, lineSpacing, outlineWidth};
    const SpriteAtlas* sheet = spriteAsset ? spriteAsset : ui.defaultSprites();
    FontAtlas& font = ui.font();
    if (valid_ && text == cachedText_ && SameStyle(style, cachedStyle_) && r == cachedRect_ &&
        pxPerUnit == cachedPx_ && sheet == cachedSheet_ && layout_.generation == font.generation())
        return;
    // A change of style, size or scale lays out the items already parsed; only new text is parsed
    // again.
    if (text != cachedText_ || !valid_) {
        cachedText_ = text;
        ParseRichText(text, items_);
    }
    cachedStyle_ = style;
    cachedRect_ = r;
    cachedPx_ = pxPerUnit;
    cachedSheet_ = sheet;
    // A layout that filled the atlas (and so moved glyphs) is done once more.
    for (int attempt = 0; attempt < 2; ++attempt) {
        LayoutText(font, items_, style, r, pxPerUnit, sheet, layout_);
        ++layoutCount_;
        if (layout_.generation == font.generation()) break;
    }
    // Accepts the second pass as it is, which bounds the work per call to two layouts.
    layout_.generation = font.generation();
    valid_ = true;
}

void Text::Populate(DrawList& out, const DrawContext& ctx) {
    LayoutNow(ctx.ui, ctx.pxPerUnit);
    render::TextureId fontTex = ctx.ui.FontTexture();
    // The outline fades with the text: an outline alpha of 0.8 and a text alpha of 0.5 give 0.4.
    // Sprites keep their own colours and take only the alpha.
    const Color outline(Vec3(outlineColor), outlineColor.a * color.a);
    const Color spriteColor(1.0f, 1.0f, 1.0f, color.a);
    // Glyph bitmaps land on whole screen pixels, so small text stays crisp.
    auto snap = [&](Vec2 p) {
        Vec4 s = ctx.localToScreen * Vec4(p, 0, 1);
        Vec2 d = Vec2(std::round(s.x), std::round(s.y)) - Vec2(s);
        // Goes back from pixels to local units: a corner at screen x 10.3 with 2 pixels per unit
        // moves by -0.15.
        return d / ctx.pxPerUnit;
    };
    for (const TextQuad& q : layout_.quads) {
        if (q.kind == QuadKind::Sprite) {
            out.AddQuad(ctx.ui.TextureOf(q.sprite->atlas), q.min, q.max, q.uvMin, q.uvMax,
                        spriteColor);
            continue;
        }
        // Both corners get the same shift, so the quad keeps its size.
        Vec2 d = snap(q.min);
        out.AddQuad(fontTex, q.min + d, q.max + d, q.uvMin, q.uvMax,
                    q.kind == QuadKind::Outline ? outline : color);
    }
}

}  // namespace eng::ui
