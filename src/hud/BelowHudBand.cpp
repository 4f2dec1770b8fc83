#include "hud/BelowHudBand.h"

#include <algorithm>
#include <limits>

#include "hud/HudBand.h"
#include "render/Screen.h"
#include "ui/Graphic.h"
#include "ui/RectTransform.h"

namespace {

/// The lowest and highest y, in `self`'s local units, of what is drawn at or below `t`.
void Extent(eng::ui::RectTransform& self, eng::Transform& t, float& lo, float& hi) {
    if (!t.gameObject().activeSelf()) return;
    auto* rect = dynamic_cast<eng::ui::RectTransform*>(&t);
    bool drawn = false;
    for (const auto& c : t.gameObject().components())
        if (auto* g = c->As<eng::ui::Graphic>(); g && g->enabled()) drawn = true;
    if (rect && drawn) {
        for (const eng::Vec3& corner : rect->GetWorldCorners()) {
            const float y = self.InverseTransformPoint(corner).y;
            lo = std::min(lo, y);
            hi = std::max(hi, y);
        }
    }
    for (eng::Transform* child : t.children()) Extent(self, *child, lo, hi);
}

}  // namespace

void BelowHudBand::OnCreate() {
    if (auto* rect = dynamic_cast<eng::ui::RectTransform*>(&transform())) authored_ = rect->anchoredPosition;
}

void BelowHudBand::OnEnable() { Fit(); }

void BelowHudBand::LateUpdate(float) { Fit(); }

void BelowHudBand::Fit() {
    auto* rect = dynamic_cast<eng::ui::RectTransform*>(&transform());
    eng::Transform* parent = transform().parent();
    if (!rect || !parent) return;
    const int height = eng::render::Screen().height;
    // Only a band that shows counts: a HUD faded out for a panel leaves the room to it.
    const float band = HudBand::CoveredFraction(HudBand::Edge::Top, height, /*shownOnly=*/true);
    // Back where it was laid out, to measure from there.
    rect->SetAnchoredPosition(authored_);
    if (scaleToFit) rect->SetLocalScale(eng::Vec3(1.0f));
    float lo = std::numeric_limits<float>::infinity(), hi = -lo;
    Extent(*rect, transform(), lo, hi);
    if (!(hi > lo)) return;
    // The room below the band, in the parent's units (a screen point is a world point).
    const float top = parent->InverseTransformPoint(eng::Vec3(0.0f, height * (1.0f - band), 0.0f)).y - margin;
    const float bottom = parent->InverseTransformPoint(eng::Vec3(0.0f)).y + margin;
    const float scale = scaleToFit && top > bottom ? std::min(1.0f, (top - bottom) / (hi - lo)) : 1.0f;
    const float pivot = rect->localPosition().y;
    float y = pivot;
    y = std::max(y, bottom - scale * lo);
    y = std::min(y, top - scale * hi);  // clear of the band first of all
    if (scaleToFit) rect->SetLocalScale(eng::Vec3(scale, scale, 1.0f));
    if (y != pivot) rect->SetAnchoredPosition(authored_ + eng::Vec2(0.0f, y - pivot));
}
