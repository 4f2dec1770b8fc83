// Text3D: a text in the 3D world, in its object's local XY plane (read from the -Z side, with
// +X to the right), drawn after the scene on the same glyph atlas as the UI texts.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/Component.h"
#include "core/Math.h"
#include "render/Draw2D.h"
#include "ui/TextLayout.h"

namespace eng::ui {

class UiSystem;
class SpriteAtlas;

class Text3D : public Component {
  public:
    std::string text;
    /// Em size in world units (before the object's scale).
    float fontSize = 1.0f;
    Color color{1.0f, 1.0f, 1.0f, 1.0f};
    TextAlignment alignment = TextAlignment::Center;
    /// Width in world units for word wrap; 0: one line per explicit line.
    float width = 0.0f;
    float lineSpacing = 1.0f;
    /// World units; 0 draws no outline.
    float outlineWidth = 0.0f;
    Color outlineColor{0.0f, 0.0f, 0.0f, 1.0f};
    /// Hidden behind scene geometry.
    bool depthTest = true;
    /// Raster size: glyph pixels per em.
    int resolution = 64;
    /// Sheet of the inline sprite tags; null: the UI's default atlas.
    const SpriteAtlas* spriteAsset = nullptr;

    const std::string& GetText() const { return text; }
    void SetText(std::string_view t) {
        if (t != text) text.assign(t.data(), t.size());
    }
    Color GetColor() const { return color; }
    void SetColor(const Color& c) { color = c; }

    void OnCreate() override;
    const TextLayoutResult& layout() const { return layout_; }
    int layoutCount() const { return layoutCount_; }
    /// Lays the text out if anything changed.
    void LayoutNow(UiSystem& ui);
    /// Queues this text's world-space triangles (called by the UI system each frame).
    void Submit(UiSystem& ui);

  private:
    std::string cachedText_;
    TextStyle cachedStyle_{};
    float cachedWidth_ = -1.0f;
    int cachedResolution_ = 0;
    bool valid_ = false;
    std::vector<TextItem> items_;
    TextLayoutResult layout_;
    int layoutCount_ = 0;
    std::vector<render::Vertex3D> verts_;
    std::vector<uint32_t> indices_;
};

}  // namespace eng::ui
