#include "hud/HudTopBand.h"

#include <algorithm>
#include <vector>

#include "ui/Graphic.h"
#include "ui/RectTransform.h"

namespace {

/// The lowest screen y (pixels, up from the bottom) of a visible graphic at or below `t`.
void LowestGraphic(eng::Transform& t, float& lowest) {
    if (!t.gameObject().activeSelf()) return;
    if (auto* rect = dynamic_cast<eng::ui::RectTransform*>(&t)) {
        for (const auto& c : t.gameObject().components()) {
            auto* g = c->As<eng::ui::Graphic>();
            if (!g || !g->enabled() || g->color.a <= 0.0f) continue;
            for (const eng::Vec3& corner : rect->GetWorldCorners()) lowest = std::min(lowest, corner.y);
            break;
        }
    }
    for (eng::Transform* child : t.children()) LowestGraphic(*child, lowest);
}

}  // namespace

float HudTopBand::CoveredFraction(int screenHeight) {
    if (screenHeight <= 0) return 0.0f;
    const float top = static_cast<float>(screenHeight);
    float lowest = top;
    // Asked every frame: the search list is kept, so looking allocates nothing.
    thread_local std::vector<HudTopBand*> bands = [] {
        std::vector<HudTopBand*> v;
        v.reserve(8);
        return v;
    }();
    eng::Engine::Current().FindObjectsOfType(bands);
    for (HudTopBand* band : bands) {
        if (auto* rect = dynamic_cast<eng::ui::RectTransform*>(&band->transform())) rect->Resolve();
        LowestGraphic(band->transform(), lowest);
    }
    return std::clamp((top - lowest) / top, 0.0f, 1.0f);
}
