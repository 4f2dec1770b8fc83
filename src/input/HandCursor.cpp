/*
 * Follows the hub's pointer-move event. The InputController must already be recorded when this
 * object is first enabled.
 */
#include "input/HandCursor.h"

#include "input/InputController.h"
#include "util/Need.h"

void HandCursor::OnFirstEnable() {
    util::Need(InputController::instance(), "InputController")
        .pointerMove.Add(this, &HandCursor::OnPointerMove);
}

void HandCursor::OnPointerMove(float mouseX, float mouseY, eng::Vec3 position) {
    (void)mouseX;
    (void)mouseY;
    transform().SetPosition(position);
}
