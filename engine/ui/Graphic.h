// Graphic: the base of everything a canvas draws (Image, Text). A graphic fills a DrawList in
// its RectTransform's local space; the UI system places it on screen, in hierarchy order.
#pragma once

#include "core/Component.h"
#include "core/Math.h"
#include "ui/DrawList.h"
#include "ui/RectTransform.h"

namespace eng::ui {

class UiSystem;

/// What a graphic needs to know while it fills its triangles.
struct DrawContext {
    UiSystem& ui;
    /// Screen pixels per local unit (canvas scale times the element's own scale).
    float pxPerUnit = 1.0f;
    /// Local space to screen pixels.
    Mat4 localToScreen{1.0f};
};

class Graphic : public Component {
  public:
    Color color{1.0f, 1.0f, 1.0f, 1.0f};
    /// Takes part in pointer hits (the UI event system's raycast).
    bool raycastTarget = true;

    /// The element's rectangle transform, or nullptr outside a canvas.
    RectTransform* rectTransform() const { return dynamic_cast<RectTransform*>(&transform()); }

    /// Appends the graphic's triangles, local space, colours before tint and group alpha.
    virtual void Populate(DrawList& out, const DrawContext& ctx) = 0;

    /// A multiplier on top of `color`, driven by button transitions (runtime state only).
    const Color& tint() const { return tint_; }
    void SetTint(const Color& c) { tint_ = c; }

    // Getters and setters for tweens and animation.
    Color GetColor() const { return color; }
    void SetColor(const Color& c) { color = c; }
    float GetAlpha() const { return color.a; }
    void SetAlpha(float a) { color.a = a; }

  private:
    Color tint_{1.0f};
};

}  // namespace eng::ui
