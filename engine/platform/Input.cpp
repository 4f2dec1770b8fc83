// Free pointer functions over the current engine's PointerInput (idle when none is installed).
#include "platform/Input.h"

#include "core/Log.h"

namespace eng::input {
namespace {

// Looked up on every call, so reads follow a change of the current engine. No engine and no
// PointerInput both give null, which the readers turn into idle values.
const PointerInput* Installed() {
    Engine* e = Engine::TryCurrent();
    return e ? e->Get<PointerInput>() : nullptr;
}

}  // namespace

bool GetMouseButtonDown(int button) {
    const PointerInput* p = Installed();
    // The null test must come before the call, as game code may ask with no input installed.
    return button == 0 && p && p->buttonDown();
}

bool GetMouseButtonUp(int button) {
    const PointerInput* p = Installed();
    return button == 0 && p && p->buttonUp();
}

bool GetMouseButton(int button) {
    const PointerInput* p = Installed();
    return button == 0 && p && p->buttonHeld();
}

Vec3 mousePosition() {
    const PointerInput* p = Installed();
    Vec2 pos = p ? p->position() : Vec2(0.0f);
    return Vec3(pos, 0.0f);
}

float GetAxis(std::string_view name) {
    const PointerInput* p = Installed();
    // The name is matched before idle input matters: a known axis reads 0 silently without a
    // PointerInput, while a misspelled one is logged either way.
    if (name == "Mouse X") return p ? p->frameDelta().x * p->axisSensitivity : 0.0f;
    if (name == "Mouse Y") return p ? p->frameDelta().y * p->axisSensitivity : 0.0f;
    log::Error(fmt::format("Input axis '{}' is not set up.", name));
    return 0.0f;
}

bool GetBackDown() {
    const PointerInput* p = Installed();
    return p && p->backPressed();
}

bool FocusLost() {
    const PointerInput* p = Installed();
    return p && p->focusLost();
}

void SetCursorVisible(bool visible) {
    // The two setters go through PointerInput::Get() instead of Installed(), which yields a const
    // pointer and may be null.
    PointerInput::Get().SetCursorVisible(visible);
}

bool cursorVisible() {
    const PointerInput* p = Installed();
    // With no input installed the cursor reads as visible, and below as not locked.
    return p ? p->cursorVisible() : true;
}

void SetCursorLockState(CursorLockMode mode) {
    PointerInput::Get().SetCursorLockState(mode);
}

CursorLockMode cursorLockState() {
    const PointerInput* p = Installed();
    return p ? p->cursorLockState() : CursorLockMode::None;
}

}  // namespace eng::input
