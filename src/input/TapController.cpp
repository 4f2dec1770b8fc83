/*
 * Counts UI presses modulo ten: at 9, the next press makes 10, which wraps to 0.
 */
#include "input/TapController.h"

#include "game/GameController.h"

void TapController::OnFirstEnable() { gameController = eng::FindObjectOfType<GameController>(); }

void TapController::OnPointerDown(eng::ui::PointerEventData& eventData) {
    (void)eventData;
    count = count + 1;
    if (count > 9) count = 0;
}
