// Canvas: screen fitting.
#include "ui/Canvas.h"

#include <algorithm>

#include <cmath>

#include "core/GameObject.h"
#include "ui/RectTransform.h"
#include "ui/UiSystem.h"

namespace eng::ui {

// Computes a scale from the screen and reference sizes, then lays out the canvas rectangle with
// it.
float Canvas::ScaleFactorFor(int w, int h) const {
    if (w <= 0 || h <= 0 || referenceResolution.x <= 0 || referenceResolution.y <= 0) return 1.0f;
    if (fitInside) return std::min(w / referenceResolution.x, h / referenceResolution.y);
    // Blending logarithms weighs doubling and halving equally: ratios 2 and 0.5 at match 0.5 give
    // 1.
    float lw = std::log2(w / referenceResolution.x), lh = std::log2(h / referenceResolution.y);
    return std::exp2(lw + (lh - lw) * math::Clamp01(matchWidthOrHeight));
}

RectTransform* Canvas::rectTransform() const {
    return dynamic_cast<RectTransform*>(&transform());
}

void Canvas::FitScreen(int w, int h) {
    RectTransform* rt = rectTransform();
    scaleFactor_ = ScaleFactorFor(w, h);
    if (!rt) return;
    Vec3 scale(scaleFactor_);
    if (rt->localScale() != scale) rt->SetLocalScale(scale);
    // Dividing by the scale cancels localScale: 2160 pixels at scale 2 become 1080 units.
    rt->SetLayout({0, 0}, {0, 0}, {0.5f, 0.5f}, Vec2(w, h) * 0.5f, Vec2(w, h) / scaleFactor_);
}

void Canvas::OnCreate() {
    UiSystem::Get();
}

}  // namespace eng::ui
