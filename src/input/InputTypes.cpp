// Reflection of the pointer listeners and input aids: the field names are the ones scene files use.
#include "input/InputTypes.h"

#include "content/Reflect.h"
#include "game/GameController.h"
#include "input/BlocksGameInput.h"
#include "input/Button3D.h"
#include "input/HandCursor.h"
#include "input/PlayerInput.h"
#include "input/TapController.h"
#include "input/TapCountText.h"
#include "input/VirtualJoystick.h"
#include "ui/Image.h"
#include "ui/Text.h"

// The quoted names are the contract with scene files: a C++ member can be renamed freely, but
// changing its string breaks files that use it.
void RegisterInputTypes() {
    using eng::content::Reflect;
    // No fields: it finds the input hub and the main camera at run time.
    Reflect<PlayerInput>();
    Reflect<Button3D>()
        .Field("onPressed", &Button3D::onPressed)
        .Field("pressed", &Button3D::pressed)
        .Method("Press", &Button3D::Press)
        .Method("Raise", &Button3D::Raise);
    Reflect<HandCursor>();
    // A gameController read from a file is replaced on first enable by the one found in the scene.
    Reflect<TapController>()
        .Field("count", &TapController::count)
        .Field("gameController", &TapController::gameController);
    Reflect<TapCountText>()
        .Field("tapController", &TapCountText::tapController)
        .Field("text", &TapCountText::text);
    // Both images are likewise looked up again by child name on first enable, and a press
    // overwrites the other three fields.
    Reflect<VirtualJoystick>()
        .Field("backgroundImg", &VirtualJoystick::backgroundImg)
        .Field("joystickImg", &VirtualJoystick::joystickImg)
        .Field("isPointerDown", &VirtualJoystick::isPointerDown)
        .Field("startPosition", &VirtualJoystick::startPosition)
        .Field("direction", &VirtualJoystick::direction);
    Reflect<BlocksGameInput>();
}
