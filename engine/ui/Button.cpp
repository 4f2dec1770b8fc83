// Button: state tints and clicks.
#include "ui/Button.h"

#include "core/GameObject.h"
#include "core/Transform.h"
#include "ui/CanvasGroup.h"

namespace eng::ui {

bool Button::IsInteractable() const {
    if (!interactable) return false;
    for (const Transform* t = &transform(); t; t = t->parent()) {
        if (const CanvasGroup* g = t->gameObject().GetComponent<CanvasGroup>(); g && g->enabled()) {
            if (!g->interactable) return false;
            if (g->ignoreParentGroups) break;
        }
    }
    return true;
}

Graphic* Button::Target() const {
    if (Graphic* g = targetGraphic.get()) return g;
    return GetComponent<Graphic>();
}

Color Button::TargetTint() const {
    // Pressed shows only while the pointer is still over the button (dragging off releases the
    // look, and releasing there is no click).
    Color c = !IsInteractable()      ? disabledColor
              : pressed_ && hovered_ ? pressedColor
              : hovered_             ? highlightedColor
                                     : normalColor;
    return Color(Vec3(c) * colorMultiplier, c.a);
}

void Button::OnEnable() {
    // Shown in its state at once: no fade from another look in the frame it appears.
    if (Graphic* g = Target()) g->SetTint(TargetTint());
}

void Button::Update(float dt) {
    Graphic* g = Target();
    if (!g) return;
    Color target = TargetTint();
    Color now = g->tint();
    if (now == target) return;
    if (fadeDuration <= 0.0f) {
        g->SetTint(target);
        return;
    }
    // Linear fade: every channel covers its full range in fadeDuration.
    float step = dt / fadeDuration;
    Color next;
    for (int i = 0; i < 4; ++i) next[i] = math::MoveTowards(now[i], target[i], step);
    g->SetTint(next);
}

void Button::OnDisable() {
    pressed_ = hovered_ = false;
    if (Graphic* g = Target()) g->SetTint(TargetTint());
}

void Button::OnPointerDown(PointerEventData&) {
    if (IsInteractable()) pressed_ = true;
}
void Button::OnPointerUp(PointerEventData&) {
    pressed_ = false;
}
void Button::OnPointerClick(PointerEventData&) {
    if (IsInteractable()) onClick.Invoke();
}
void Button::OnPointerEnter(PointerEventData&) {
    hovered_ = true;
}
void Button::OnPointerExit(PointerEventData&) {
    hovered_ = false;
}

}  // namespace eng::ui
