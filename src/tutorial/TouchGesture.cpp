/*
 * Listens to the input hub for a tap, keeps the dot on the fingertip each frame until then, and
 * swaps the instruction line when the hold callbacks arrive. The tap switches this object off but
 * fades the group on its parent, so the parent must carry a CanvasGroup.
 */
#include "tutorial/TouchGesture.h"

#include <stdexcept>

#include "input/InputController.h"
#include "motion/Tween.h"
#include "ui/CanvasGroup.h"
#include "ui/Image.h"
#include "ui/Text.h"

void TouchGesture::OnFirstEnable() {
    tip = transform().Find("Tip");
    InputController* hub = InputController::instance();
    if (!hub) throw std::runtime_error("no InputController");
    hub->pointerDown.Add(this, &TouchGesture::OnPointerDown);
}

void TouchGesture::LateUpdate(float) {
    // Dot and fingertip are both optional: if either is missing, the dot stays where it is.
    if (eng::ui::Image* dot = touchDot.get(); dot && tip) dot->transform().SetPosition(tip->position());
}

void TouchGesture::OnHoldToShootTouchStarted() { text->SetText("HOLD TO GROW"); }

void TouchGesture::OnHoldToShootTouchRemoved() { text->SetText("RELEASE TO FALL"); }

void TouchGesture::OnPointerDown(eng::Vec2) {
    eng::Transform* parent = transform().parent();
    eng::ui::CanvasGroup* group = parent ? parent->gameObject().GetComponent<eng::ui::CanvasGroup>() : nullptr;
    if (!group) throw std::runtime_error("the prompt's parent has no CanvasGroup");
    eng::Ref<eng::ui::CanvasGroup> g(group);
    eng::Ref<eng::GameObject> self(&gameObject());
    // Runs from the current alpha to 0 in half a second. It acts on the parent's group, so the
    // line can go on fading after this object is switched off.
    eng::tween::To([g] { return g->alpha; }, [g](float a) { g->alpha = a; }, 0.0f, 0.5f, *group)
        .OnStart([self] {
            if (self) self->SetActive(false);
        });
}
