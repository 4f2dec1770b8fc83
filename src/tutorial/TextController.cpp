/*
 * Turns the text towards the camera each frame, while the pulse calls from outside pass through
 * one private setter that keeps highlight and animator in step. The bonus flag gates the two
 * public pulse calls but not that setter.
 */
#include "tutorial/TextController.h"

#include "motion/Animator.h"
#include "render/Camera.h"
#include "ui/Text3D.h"
#include "util/Need.h"

using util::Need;

void TextController::OnCreate() {
    animator = GetComponent<eng::Animator>();
    text = GetComponent<eng::ui::Text3D>();
}

void TextController::Update(float) {
    const eng::Camera* camera = eng::Camera::main();
    if (!camera) return;
    // Points from the camera to the text, so the text's forward axis looks away from the viewer.
    const eng::Vec3 along = transform().position() - camera->transform().position();
    if (glm::dot(along, along) < 1e-12f) return;  // at the camera itself there is no direction
    transform().SetRotation(eng::math::LookRotation(along, eng::Vec3(0.0f, 1.0f, 0.0f)));
}

void TextController::StartPulse() {
    if (!bonusMode) SetPulse(true);
}

void TextController::StopPulse() {
    if (!bonusMode) SetPulse(false);
}

void TextController::SwitchToBonusMode() {
    bonusMode = true;
    // Goes straight to SetPulse, because StopPulse already does nothing once the flag is set.
    SetPulse(false);
}

void TextController::SetPulse(bool on) {
    Need(transform().GetChild(0), "first child of the text").gameObject().SetActive(on);
    Need(animator.get(), "Animator on the text").SetBool("pulse", on);
}
