// UI tweens through the motion module's getter and setter tweens.
#include "ui/UiTweens.h"

#include "ui/CanvasGroup.h"
#include "ui/Graphic.h"
#include "ui/Image.h"
#include "ui/RectTransform.h"
#include "ui/Text3D.h"

namespace eng::tween {

// Builds each tween from a getter, a setter, an end value and a duration, and passes the component
// last as the tween's target. The lambdas hold a raw pointer to that component, so they may run
// only while it lives, which is why the target must be the same object. Alpha and colours are
// written straight to their fields, while position, size and fill amount go through the
// component's setters.
Tween Fade(ui::CanvasGroup& g, float endAlpha, float seconds) {
    ui::CanvasGroup* p = &g;
    return To([p] { return p->alpha; }, [p](float a) { p->alpha = a; }, endAlpha, seconds, g);
}

Tween Fade(ui::Graphic& g, float endAlpha, float seconds) {
    ui::Graphic* p = &g;
    return ToAlpha([p] { return p->color; }, [p](const Color& c) { p->color = c; }, endAlpha,
                   seconds, g);
}

Tween Fade(ui::Text3D& t, float endAlpha, float seconds) {
    ui::Text3D* p = &t;
    return ToAlpha([p] { return p->color; }, [p](const Color& c) { p->color = c; }, endAlpha,
                   seconds, t);
}

Tween ColorTo(ui::Graphic& g, const Color& end, float seconds) {
    ui::Graphic* p = &g;
    return To([p] { return p->color; }, [p](const Color& c) { p->color = c; }, end, seconds, g);
}

Tween AnchorPos(ui::RectTransform& rt, const Vec2& end, float seconds) {
    ui::RectTransform* p = &rt;
    return To(
        [p] {
            // Resolves the rectangle before reading the field, so that the tween starts from the
            // position as it stands after that step.
            p->Resolve();
            return p->anchoredPosition;
        },
        [p](const Vec2& v) { p->SetAnchoredPosition(v); }, end, seconds, rt);
}

Tween SizeDelta(ui::RectTransform& rt, const Vec2& end, float seconds) {
    ui::RectTransform* p = &rt;
    return To([p] { return p->sizeDelta; }, [p](const Vec2& v) { p->SetSizeDelta(v); }, end,
              seconds, rt);
}

Tween FillAmount(ui::Image& img, float end, float seconds) {
    ui::Image* p = &img;
    return To([p] { return p->fillAmount; }, [p](float v) { p->SetFillAmount(v); }, end, seconds,
              img);
}

}  // namespace eng::tween
