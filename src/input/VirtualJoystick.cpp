/*
 * Shows a joystick where the pointer goes down and hides it on release. The hub's events set the
 * pressed state and the origin; Update then polls the pointer each frame and turns its distance
 * from that origin into direction and the knob's offset.
 */
#include "input/VirtualJoystick.h"

#include "input/InputController.h"
#include "platform/Input.h"
#include "ui/Image.h"
#include "util/Need.h"

using util::Need;

namespace {
// Looks at direct children only and stops at the first with that name, giving null if it has no
// Image.
eng::ui::Image* ChildImage(eng::Transform& parent, const char* name) {
    for (eng::Transform* child : parent.children())
        if (child->gameObject().name() == name)
            return child->gameObject().GetComponent<eng::ui::Image>();
    return nullptr;
}
}  // namespace

void VirtualJoystick::OnFirstEnable() {
    backgroundImg = &Need(ChildImage(transform(), "Background"), "Image on the child \"Background\"");
    joystickImg = &Need(ChildImage(transform(), "Joystick"), "Image on the child \"Joystick\"");
    backgroundImg->gameObject().SetActive(false);
    joystickImg->gameObject().SetActive(false);
    InputController& hub = Need(InputController::instance(), "InputController");
    hub.pointerDown.Add(this, &VirtualJoystick::OnPointerDown);
    hub.pointerUp.Add(this, &VirtualJoystick::OnPointerUp);
}

void VirtualJoystick::OnPointerDown(eng::Vec2 position) {
    isPointerDown = true;
    startPosition = eng::Vec3(position, 0.0f);
    // The whole joystick moves to the press, so the knob's local zero lies under the finger.
    transform().SetPosition(startPosition);
    Need(backgroundImg.get(), "backgroundImg").gameObject().SetActive(true);
    Need(joystickImg.get(), "joystickImg").gameObject().SetActive(true);
}

void VirtualJoystick::OnPointerUp(eng::Vec2 position) {
    (void)position;
    isPointerDown = false;
    startPosition = eng::Vec3(0.0f);
    Need(backgroundImg.get(), "backgroundImg").gameObject().SetActive(false);
    Need(joystickImg.get(), "joystickImg").gameObject().SetActive(false);
}

void VirtualJoystick::Update(float) {
    eng::Transform& knob = Need(joystickImg.get(), "joystickImg").transform();
    if (!isPointerDown) {
        knob.SetLocalPosition(eng::Vec3(0.0f));
        return;
    }
    // The offset is magnified five times: a pointer 10 pixels to the right of the origin gives 50.
    direction = (eng::input::mousePosition() - startPosition) * 5.0f;
    const float length = glm::length(direction);
    // Scaling by kRadius / length shortens the vector to the radius and keeps its angle.
    if (length >= kRadius) direction *= kRadius / length;
    knob.SetLocalPosition(direction);
}
