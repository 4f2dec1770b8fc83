/*
 * Links the input hub to the scene's 3D buttons: a pointer-down becomes a ray from the camera, and
 * the button it meets gets Press().
 */
#include "input/PlayerInput.h"

#include "input/Button3D.h"
#include "input/InputController.h"
#include "physics/Collider.h"
#include "physics/Physics.h"
#include "render/Camera.h"
#include "util/Need.h"

using util::Need;

void PlayerInput::OnFirstEnable() {
    Need(InputController::instance(), "InputController")
        .pointerDown.Add(this, &PlayerInput::OnPointerDown);
}

void PlayerInput::OnPointerDown(eng::Vec2 position) {
    const eng::Ray ray =
        Need(eng::Camera::main(), "main camera").ScreenPointToRay(eng::Vec3(position, 0.0f));
    eng::physics::RaycastHit hit;
    // The layer mask is built on the first press and reused afterwards.
    static const uint32_t buttons = eng::layers::GetMask({"Button"});
    if (!eng::physics::SphereCast(ray.origin, 0.1f, ray.direction, hit, eng::physics::kInfinity,
                                  buttons))
        return;
    eng::GameObject& object = Need(hit.collider, "hit collider").gameObject();
    // Button3D must sit on the same object as the collider; parents are not searched.
    Need(object.GetComponent<Button3D>(), "Button3D on the pressed collider's object").Press();
}
