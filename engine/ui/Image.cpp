// Image: geometry from the sprite and the image type.
#include "ui/Image.h"

#include <algorithm>

#include "ui/UiSystem.h"

namespace eng::ui {

// Turns a sprite, a rectangle and the fill settings into triangles. Populate takes the laid-out
// rectangle, picks texture and coordinates, then hands over to a plain quad, a nine-patch or a
// fill; without a sprite it uses the white texture. The two border helpers read the sprite
// unchecked, so they are called only once a bordered sprite is known.
void Image::SetNativeSize() {
    if (RectTransform* rt = rectTransform(); rt && sprite)
        rt->SetSizeWithCurrentAnchors(sprite->size);
}

Vec4 Image::SliceBorder() const {
    // A border of 20 at multiplier 2 becomes 10 local units. The floor keeps a zero or negative
    // multiplier from dividing by zero or turning the border negative.
    return sprite->border / std::max(pixelsPerUnitMultiplier, 1e-3f);
}

// Relative to the whole atlas, not the sprite, and independent of the multiplier: the same texels
// are drawn, only larger or smaller.
Vec4 Image::UvBorder() const {
    Vec2 texSize(sprite->atlas->width(), sprite->atlas->height());
    return Vec4(sprite->border.x / texSize.x, sprite->border.y / texSize.y,
                sprite->border.z / texSize.x, sprite->border.w / texSize.y);
}

void Image::Populate(DrawList& out, const DrawContext& ctx) {
    RectTransform* rt = rectTransform();
    if (!rt) return;
    Rect r = rt->lastRect();
    render::TextureId tex = sprite ? ctx.ui.TextureOf(sprite->atlas) : render::kWhiteTexture;
    Vec2 uvMin = sprite ? sprite->uvMin : Vec2(0.0f), uvMax = sprite ? sprite->uvMax : Vec2(1.0f);
    const bool sliced = sprite && sprite->hasBorder();
    const FillSettings fill{fillMethod, fillOrigin, fillAmount, fillClockwise};
    switch (imageType) {
        case ImageType::Simple:
            if (preserveAspect && sprite && sprite->size.x > 0 && sprite->size.y > 0 &&
                r.height > 0) {
                // A square sprite in a 200 by 100 rectangle has aspect 1 against 2, so height
                // limits it: 100 by 100, centred.
                float aspect = sprite->size.x / sprite->size.y;
                Vec2 size = r.width / r.height > aspect ? Vec2(r.height * aspect, r.height)
                                                        : Vec2(r.width, r.width / aspect);
                Vec2 c = r.center();
                r = Rect{c.x - size.x * 0.5f, c.y - size.y * 0.5f, size.x, size.y};
            }
            out.AddQuad(tex, r.min(), r.max(), uvMin, uvMax, color);
            break;
        case ImageType::Sliced:
            // Without borders, or without a sprite, slicing reduces to one stretched quad.
            if (sliced)
                AddSliced(out, tex, r, uvMin, uvMax, SliceBorder(), UvBorder(), color);
            else
                out.AddQuad(tex, r.min(), r.max(), uvMin, uvMax, color);
            break;
        case ImageType::Filled:
            // A sprite with borders keeps its rounded ends where the fill begins.
            if (sliced && fillMethod != FillMethod::Radial360)
                AddSlicedFilled(out, tex, r, uvMin, uvMax, SliceBorder(), UvBorder(), fill, color);
            else
                AddFilled(out, tex, r, uvMin, uvMax, fill, color);
            break;
    }
}

}  // namespace eng::ui
