#include "hud/HudBand.h"

#include <algorithm>
#include <vector>

#include "ui/CanvasGroup.h"
#include "ui/Graphic.h"
#include "ui/RectTransform.h"

namespace {

/// The lowest and highest screen y (pixels, up from the bottom) of the visible graphics at or
/// below `t`. Rectangles are resolved on the way down, each from its parent's just resolved one
/// (asking each for its world corners would resolve its whole chain of parents again).
void Span(eng::Transform& t, const eng::ui::Rect* parentRect, float& lowest, float& highest) {
    if (!t.gameObject().activeSelf()) return;
    auto* rect = t.As<eng::ui::RectTransform>();
    if (rect) {
        if (parentRect)
            rect->ResolveIn(*parentRect);
        else
            rect->Resolve();
        for (const auto& c : t.gameObject().components()) {
            auto* g = c->As<eng::ui::Graphic>();
            if (!g || !g->enabled() || g->color.a <= 0.0f) continue;
            const eng::ui::Rect& r = rect->lastRect();
            const eng::Mat4& m = rect->localToWorldMatrix();
            for (const eng::Vec2 corner : {eng::Vec2(r.xMin(), r.yMin()), eng::Vec2(r.xMin(), r.yMax()),
                                           eng::Vec2(r.xMax(), r.yMax()), eng::Vec2(r.xMax(), r.yMin())}) {
                const float y = (m * eng::Vec4(corner.x, corner.y, 0, 1)).y;
                lowest = std::min(lowest, y);
                highest = std::max(highest, y);
            }
            break;
        }
    }
    const eng::ui::Rect* mine = rect ? &rect->lastRect() : nullptr;
    for (eng::Transform* child : t.children()) Span(*child, mine, lowest, highest);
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
        float lowest = top, highest = 0.0f;
        Span(band->transform(), nullptr, lowest, highest);
        if (highest < lowest) continue;  // nothing drawn
        covered = std::max(covered, edge == Edge::Top ? top - lowest : highest);
    }
    return std::clamp(covered / top, 0.0f, 1.0f);
}
