/*
 * Runs a press as a pair of scale tweens around the resting scale, with pressed_ tying the release
 * to a press that was accepted.
 */
#include "hud/ButtonFeedback.h"

#include "audio/AudioSource.h"
#include "motion/Ease.h"
#include "motion/Tween.h"
#include "ui/Button.h"

namespace {
// A copy of a button keeps its original's reference until it adds its own.
bool OwnSource(const eng::Ref<eng::AudioSource>& source, const eng::GameObject& on) {
    const eng::AudioSource* s = source.get();
    return s && &s->gameObject() == &on;
}
}  // namespace

void ButtonFeedback::OnPrepare() {
    if (!OwnSource(source_, gameObject())) source_ = gameObject().AddComponent<eng::AudioSource>();
}

void ButtonFeedback::OnFirstEnable() {
    // Keeps the source OnPrepare added; only a missing or borrowed one is replaced.
    if (!OwnSource(source_, gameObject())) source_ = gameObject().AddComponent<eng::AudioSource>();
    rest_ = transform().localScale();
}

void ButtonFeedback::OnDisable() {
    // Killed before the reset, or a running tween would go on changing the scale after it.
    eng::tween::Kill(transform());
    transform().SetLocalScale(rest_);
    pressed_ = false;
}

void ButtonFeedback::OnPointerDown(eng::ui::PointerEventData&) {
    auto* button = GetComponent<eng::ui::Button>();
    if (button && !button->IsInteractable()) return;
    pressed_ = true;
    if (pressSound && source_) source_->PlayOneShot(pressSound, 1.0f);
    eng::tween::Kill(transform());
    // At the defaults a rest scale of 1 dips to 0.92 in 0.06 s and springs back in 0.12 s.
    eng::tween::LocalScale(transform(), rest_ * pressScale, pressTime);
}

void ButtonFeedback::OnPointerUp(eng::ui::PointerEventData&) {
    if (!pressed_) return;
    pressed_ = false;
    eng::tween::Kill(transform());
    eng::tween::LocalScale(transform(), rest_, pressTime * 2.0f).SetEase(eng::Ease::OutBack);
}
