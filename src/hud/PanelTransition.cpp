/*
 * Fades and scales a panel in and out with tweens. OnEnable starts the arrival each time the
 * object is switched on, and Leave switches it off only when the fade has ended, so the next
 * activation arrives afresh.
 */
#include "hud/PanelTransition.h"

#include "motion/Ease.h"
#include "motion/Tween.h"
#include "ui/CanvasGroup.h"
#include "util/Need.h"

namespace {

eng::ui::CanvasGroup& Group(eng::Component& c) {
    return util::Need(c.GetComponent<eng::ui::CanvasGroup>(), "CanvasGroup of the panel");
}

}  // namespace

void PanelTransition::OnEnable() {
    eng::ui::CanvasGroup& group = Group(*this);
    eng::Ref<eng::ui::CanvasGroup> g(&group);
    group.alpha = 0.0f;
    // Leave turned this off; a panel shown again would otherwise take no presses.
    group.interactable = true;
    group.blocksRaycasts = true;
    // The fade takes 0.18 s of the default 0.3 s, so the panel is opaque before its card settles.
    eng::tween::To([g] { return g->alpha; }, [g](float a) { g->alpha = a; }, 1.0f, enterTime * 0.6f,
                   group);
    if (eng::Transform* card = transform().Find("Panel")) {
        card->SetLocalScale(eng::Vec3(enterScale));
        eng::tween::LocalScale(*card, eng::Vec3(1.0f), enterTime).SetEase(eng::Ease::OutBack);
    }
    onShow.Invoke();
}

void PanelTransition::Leave() {
    eng::ui::CanvasGroup& group = Group(*this);
    group.interactable = false;
    eng::Ref<eng::ui::CanvasGroup> g(&group);
    eng::Ref<eng::GameObject> self(&gameObject());
    eng::tween::To([g] { return g->alpha; }, [g](float a) { g->alpha = a; }, 0.0f, leaveTime, group)
        .OnComplete([self] {
            // The object may be gone by the time the fade ends.
            if (self) self->SetActive(false);
        });
    if (eng::Transform* card = transform().Find("Panel"))
        eng::tween::LocalScale(*card, eng::Vec3(0.9f), leaveTime).SetEase(eng::Ease::InQuad);
}
