// Makes a UI element a control of its own: a press that begins on it, or on anything under it
// that handles no press itself, is the UI's, and the game sees neither the press nor its release
// (the UI event system claims presses on controls). The pause panel carries it, so a tap beside
// its buttons does not reach the game either.
#pragma once

#include "core/Engine.h"
#include "ui/PointerEvents.h"

class BlocksGameInput : public eng::Component, public eng::ui::IPointerDownHandler {
  public:
    /// Taking the press is all it does.
    void OnPointerDown(eng::ui::PointerEventData& eventData) override { (void)eventData; }
};
