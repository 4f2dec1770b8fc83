// A button that is an object of the 3D scene (on the physics layer "Button", with a collider):
// a press sinks it half a unit, lets it spring back and raises its event at once. Its resting
// local height is 0.
#pragma once

#include "content/Event.h"
#include "core/Engine.h"

class Button3D : public eng::Component {
  public:
    /// Raised on every accepted press, before the button has moved.
    eng::Event onPressed;
    /// A press is in progress (the button is sinking): further presses are refused.
    bool pressed = false;

    /// Sinks to local y -0.5 in 0.15 s (stopping any motion of the button where it is), then
    /// rises to 0 in 0.1 s; accepted again from the moment it starts rising.
    void Press();
    /// Rises to local y 0 in 0.1 s.
    void Raise();
};
