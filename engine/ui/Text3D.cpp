// Text3D: world-space text triangles.
#include "ui/Text3D.h"

#include "core/Transform.h"
#include "ui/FontAtlas.h"
#include "ui/Sprite.h"
#include "ui/UiSystem.h"

namespace eng::ui {

// Lays a text out in its object's local plane and submits it as world-space triangles. Submit
// calls LayoutNow, which redoes the cached layout only when an input or the font atlas generation
// has changed, then transforms the quads by the object's current matrix. Movement and colour
// changes thus take effect without a new layout.
void Text3D::OnCreate() {
    UiSystem::Get();
}

void Text3D::LayoutNow(UiSystem& ui) {
    // Wrapping follows from the width. At width 0 the layout box shrinks to a point, so
    // left-aligned lines begin at the object's origin and right-aligned ones end there.
    TextStyle style{fontSize, alignment, width > 0.0f, lineSpacing, outlineWidth};
    FontAtlas& font = ui.font();
    // The generation check matters even for an unchanged text, because the cached texture
    // coordinates go stale when the atlas moves its glyphs.
    if (valid_ && text == cachedText_ && style.fontSize == cachedStyle_.fontSize &&
        style.alignment == cachedStyle_.alignment && style.wordWrap == cachedStyle_.wordWrap &&
        style.lineSpacing == cachedStyle_.lineSpacing &&
        style.outlineWidth == cachedStyle_.outlineWidth && width == cachedWidth_ &&
        resolution == cachedResolution_ && layout_.generation == font.generation())
        return;
    if (text != cachedText_ || !valid_) {
        cachedText_ = text;
        ParseRichText(text, items_);
    }
    cachedStyle_ = style;
    cachedWidth_ = width;
    cachedResolution_ = resolution;
    // The layout box is centred on the object: alignment picks which edge the lines hug.
    Rect r{-width * 0.5f, 0.0f, width, 0.0f};
    // LayoutText multiplies this by the font size again, so the raster size stays at resolution:
    // 64 / 0.5 = 128 pixels per unit, times 0.5 is 64. A font size of zero or less avoids the
    // division here and yields no quads.
    float pxPerUnit = fontSize > 0.0f ? resolution / fontSize : 1.0f;
    const SpriteAtlas* sheet = spriteAsset ? spriteAsset : ui.defaultSprites();
    // A first pass that changes the atlas generation may hold outdated glyph coordinates, so it is
    // repeated once.
    for (int attempt = 0; attempt < 2; ++attempt) {
        LayoutText(font, items_, style, r, pxPerUnit, sheet, layout_);
        ++layoutCount_;
        if (layout_.generation == font.generation()) break;
    }
    layout_.generation = font.generation();
    valid_ = true;
}

void Text3D::Submit(UiSystem& ui) {
    LayoutNow(ui);
    if (layout_.quads.empty()) return;
    const Mat4& m = transform().localToWorldMatrix();
    const Color outline(Vec3(outlineColor), outlineColor.a * color.a);
    const Color spriteColor(1.0f, 1.0f, 1.0f, color.a);
    // One submission per texture run, in quad order (outlines, then fills and sprites).
    size_t i = 0;
    const auto& quads = layout_.quads;
    while (i < quads.size()) {
        auto texOf = [&](const TextQuad& q) {
            return q.kind == QuadKind::Sprite ? ui.TextureOf(q.sprite->atlas) : ui.FontTexture();
        };
        render::TextureId tex = texOf(quads[i]);
        // The buffers are members so that their capacity is reused between runs and frames.
        verts_.clear();
        indices_.clear();
        // Only neighbouring quads are merged. Gathering all quads of one texture would need fewer
        // submissions but would change which quad is drawn over which.
        for (; i < quads.size() && texOf(quads[i]) == tex; ++i) {
            const TextQuad& q = quads[i];
            const Color& c = q.kind == QuadKind::Outline  ? outline
                             : q.kind == QuadKind::Sprite ? spriteColor
                                                          : color;
            // Indices count from the quad's first vertex: the second quad of a run has base 4 and
            // gives 4, 5, 6 and 4, 6, 7.
            auto base = static_cast<uint32_t>(verts_.size());
            auto at = [&](float x, float y) { return Vec3(m * Vec4(x, y, 0, 1)); };
            verts_.push_back({at(q.min.x, q.min.y), {q.uvMin.x, q.uvMin.y}, c});
            verts_.push_back({at(q.min.x, q.max.y), {q.uvMin.x, q.uvMax.y}, c});
            verts_.push_back({at(q.max.x, q.max.y), {q.uvMax.x, q.uvMax.y}, c});
            verts_.push_back({at(q.max.x, q.min.y), {q.uvMax.x, q.uvMin.y}, c});
            for (uint32_t k : {0u, 1u, 2u, 0u, 2u, 3u}) indices_.push_back(base + k);
        }
        render::Submit3D(verts_.data(), verts_.size(), indices_.data(), indices_.size(), tex,
                         depthTest);
    }
}

}  // namespace eng::ui
