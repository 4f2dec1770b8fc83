// Pointer input for game code: the primary button (mouse button 0 or the first touch), the
// pointer position and the motion axes, read from the current engine's PointerInput.
#pragma once

#include <string_view>

#include "core/Math.h"
#include "platform/PointerInput.h"

namespace eng::input {

/// True only in the frame the button went down. Only button 0 exists; others read false.
bool GetMouseButtonDown(int button);
/// True only in the frame the button went up.
bool GetMouseButtonUp(int button);
/// True while the button is held (pressed in this or an earlier frame and not yet released).
bool GetMouseButton(int button);
/// Pixels, origin bottom-left, y up; z is 0.
Vec3 mousePosition();
/// "Mouse X" and "Mouse Y": this frame's pointer motion times the axis sensitivity (0 when the
/// pointer is still). Unknown names log an error and read 0.
float GetAxis(std::string_view name);

/// True only in the frame the back key (Escape, a phone's back button) was pressed.
bool GetBackDown();
/// True only in the frame the window lost the input focus.
bool FocusLost();

void SetCursorVisible(bool visible);
bool cursorVisible();
void SetCursorLockState(CursorLockMode mode);
CursorLockMode cursorLockState();

}  // namespace eng::input
