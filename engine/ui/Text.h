// Text: a UI text on the FreeType glyph atlas, with word wrap, alignment, an outline and inline
// sprites ("<sprite=0> 15+" shows sheet entry 0 of the default sprite sheet before "15+").
//
// The layout is cached: it is redone only when the text, a style field, the rectangle or the
// raster size changes, so writing the same text every frame costs a string compare.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "ui/Graphic.h"
#include "ui/TextLayout.h"

namespace eng::ui {

class SpriteAtlas;

class Text : public Graphic {
  public:
    std::string text;
    /// Em size in canvas units.
    float fontSize = 36.0f;
    TextAlignment alignment = TextAlignment::Center;
    bool wordWrap = true;
    float lineSpacing = 1.0f;
    /// Canvas units; 0 draws no outline.
    float outlineWidth = 0.0f;
    Color outlineColor{0.0f, 0.0f, 0.0f, 1.0f};
    /// Sheet of the inline sprite tags; null: the UI's default atlas.
    const SpriteAtlas* spriteAsset = nullptr;

    Text() { raycastTarget = false; }

    const std::string& GetText() const { return text; }
    /// Does nothing (no copy, no layout) when the text is unchanged.
    void SetText(std::string_view t) {
        if (t != text) text.assign(t.data(), t.size());
    }

    /// The last layout (valid after the text has been drawn or LayoutNow was called).
    const TextLayoutResult& layout() const { return layout_; }
    /// How many times the layout has been computed (for tests and profiling).
    int layoutCount() const { return layoutCount_; }
    /// Lays the text out for the given raster scale if anything changed.
    void LayoutNow(UiSystem& ui, float pxPerUnit);

    void Populate(DrawList& out, const DrawContext& ctx) override;

  private:
    // What the cached layout was made from.
    std::string cachedText_;
    TextStyle cachedStyle_{};
    Rect cachedRect_{};
    float cachedPx_ = 0.0f;
    const SpriteAtlas* cachedSheet_ = nullptr;
    bool valid_ = false;
    std::vector<TextItem> items_;
    TextLayoutResult layout_;
    int layoutCount_ = 0;
};

}  // namespace eng::ui
