/*
 * Turns polled mouse state into listener calls, with one recorded instance that other components
 * reach through instance(). A press or release takes precedence over movement in the same frame.
 */
#include "input/InputController.h"

#include "platform/Input.h"

void InputController::OnCreate() {
    InputController* recorded = _instance.get();
    if (recorded && recorded != this) {
        // The flag keeps Update silent should it still run on the duplicate.
        duplicate_ = true;
        eng::Destroy(gameObject());
        return;
    }
    _instance = this;
}

void InputController::OnDestroy() {
    // A duplicate being destroyed must not clear the real hub's record.
    if (_instance.get() == this) _instance.reset();
}

bool InputController::IsPointerHeldDown() const { return eng::input::GetMouseButton(0); }

void InputController::Update(float dt) {
    if (duplicate_) return;
    // Tested before dt is added, so a long first frame still counts as fresh; with pressGrace 0 no
    // frame does.
    const bool fresh = age_ < pressGrace;
    age_ += dt;
    // The claim has to precede the polls below, which would otherwise report the press.
    if (fresh && eng::input::GetMouseButtonDown(0)) eng::input::PointerInput::Get().ClaimPress();
    if (eng::input::GetMouseButtonDown(0)) {
        if (!pointerDown.empty()) {
            eng::Vec3 p = eng::input::mousePosition();
            pointerDown.Invoke(eng::Vec2(p.x, p.y));
        }
    } else if (eng::input::GetMouseButtonUp(0)) {
        if (!pointerUp.empty()) {
            eng::Vec3 p = eng::input::mousePosition();
            pointerUp.Invoke(eng::Vec2(p.x, p.y));
        }
    } else {
        float mx = eng::input::GetAxis("Mouse X");
        float my = eng::input::GetAxis("Mouse Y");
        if ((mx != 0.0f || my != 0.0f) && !pointerMove.empty())
            pointerMove.Invoke(mx, my, eng::input::mousePosition());
    }
}
