#include "hud/HudBand.h"

#include <algorithm>
#include <vector>

#include "ui/CanvasGroup.h"
#include "ui/Graphic.h"
#include "ui/RectTransform.h"

namespace {

/// The lowest and highest screen y (pixels, up from the bottom) of the visible graphics at or
/// below `t`.
void Span(eng::Transform& t, float& lowest, float& highest) {
    if (!t.gameObject().activeSelf()) return;
    if (auto* rect = dynamic_cast<eng::ui::RectTransform*>(&t)) {
        for (const auto& c : t.gameObject().components()) {
            auto* g = c->As<eng::ui::Graphic>();
            if (!g || !g->enabled() || g->color.a <= 0.0f) continue;
            for (const eng::Vec3& corner : rect->GetWorldCorners()) {
                lowest = std::min(lowest, corner.y);
                highest = std::max(highest, corner.y);
            }
            break;
        }
    }
    for (eng::Transform* child : t.children()) Span(*child, lowest, highest);
}

}  // namespace

float HudBand::CoveredFraction(Edge edge, int screenHeight, bool shownOnly) {
    if (screenHeight <= 0) return 0.0f;
    const float top = static_cast<float>(screenHeight);
    float covered = 0.0f;
    // Asked every frame: the search list is kept, so looking allocates nothing.
    thread_local std::vector<HudBand*> bands = [] {
        std::vector<HudBand*> v;
        v.reserve(8);
        return v;
    }();
    eng::Engine::Current().FindObjectsOfType(bands);
    for (HudBand* band : bands) {
        if (band->edge != edge) continue;
        if (shownOnly) {
            const auto* group = band->GetComponent<eng::ui::CanvasGroup>();
            if (group && group->alpha <= 0.01f) continue;
        }
        if (auto* rect = dynamic_cast<eng::ui::RectTransform*>(&band->transform())) rect->Resolve();
        float lowest = top, highest = 0.0f;
        Span(band->transform(), lowest, highest);
        if (highest < lowest) continue;  // nothing drawn
        covered = std::max(covered, edge == Edge::Top ? top - lowest : highest);
    }
    return std::clamp(covered / top, 0.0f, 1.0f);
}
