/*
 * Turns a 3D text along the line from the main camera to itself each frame, with world Y as up;
 * without a main camera it keeps its last rotation. The text component is fetched in OnCreate, so
 * SetText must come after that.
 */
#include "hud/FloatingText.h"

#include "motion/Animator.h"
#include "render/Camera.h"
#include "ui/Text3D.h"

void FloatingText::OnCreate() {
    animator = GetComponent<eng::Animator>();
    text = GetComponent<eng::ui::Text3D>();
}

void FloatingText::Update(float) {
    eng::Camera* cam = eng::Camera::main();
    if (!cam) return;
    eng::Vec3 away = transform().position() - cam->transform().position();
    transform().SetRotation(eng::math::LookRotation(away, eng::Vec3(0, 1, 0)));
}

void FloatingText::SetText(const std::string& txt) { text->SetText(txt); }
