// Pointer events of the user interface, and the handler interfaces components implement to
// receive them. The UI event system sends each event to the top-most element under the pointer
// (or the nearest of its ancestors that handles it); the game's own pointer input is untouched.
#pragma once

#include "core/GameObject.h"
#include "core/Math.h"

namespace eng::ui {

struct PointerEventData {
    Vec2 position{0.0f};       ///< screen pixels, origin bottom-left
    Vec2 pressPosition{0.0f};  ///< where the press began
    /// The object that took the press (a down handler, else a click handler), if any.
    Ref<GameObject> pointerPress;
    /// The top-most element under the pointer when the event was raised.
    Ref<GameObject> pointerCurrentRaycast;
};

class IPointerDownHandler {
  public:
    virtual ~IPointerDownHandler() = default;
    virtual void OnPointerDown(PointerEventData& eventData) = 0;
};
class IPointerUpHandler {
  public:
    virtual ~IPointerUpHandler() = default;
    /// Sent to the object that took the press, wherever the pointer is released.
    virtual void OnPointerUp(PointerEventData& eventData) = 0;
};
class IPointerClickHandler {
  public:
    virtual ~IPointerClickHandler() = default;
    /// A press and release over the same element.
    virtual void OnPointerClick(PointerEventData& eventData) = 0;
};
class IPointerEnterHandler {
  public:
    virtual ~IPointerEnterHandler() = default;
    virtual void OnPointerEnter(PointerEventData& eventData) = 0;
};
class IPointerExitHandler {
  public:
    virtual ~IPointerExitHandler() = default;
    virtual void OnPointerExit(PointerEventData& eventData) = 0;
};

}  // namespace eng::ui
