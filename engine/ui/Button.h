// Button: a clickable element. A press and release over it raises onClick; its target graphic
// is tinted for the normal, hovered, pressed and disabled states. A button that is not
// interactable (its own flag, or a canvas group above it) looks dimmed and ignores presses,
// but still stops them from reaching what lies beneath.
#pragma once

#include "content/Event.h"
#include "core/Component.h"
#include "core/Math.h"
#include "ui/Graphic.h"
#include "ui/PointerEvents.h"

namespace eng::ui {

class Button : public Component,
               public IPointerDownHandler,
               public IPointerUpHandler,
               public IPointerClickHandler,
               public IPointerEnterHandler,
               public IPointerExitHandler {
  public:
    /// Buttons tint and click in a paused game too (pause menus are made of them).
    static constexpr bool kRunsWhilePaused = true;
    bool interactable = true;
    /// The graphic the state tints apply to; unset: the graphic on the button's object.
    Ref<Graphic> targetGraphic;
    Color normalColor{1.0f, 1.0f, 1.0f, 1.0f};
    Color highlightedColor{0.95f, 0.95f, 0.95f, 1.0f};
    Color pressedColor{0.78f, 0.78f, 0.78f, 1.0f};
    Color disabledColor{0.7f, 0.7f, 0.7f, 0.55f};
    float colorMultiplier = 1.0f;
    /// Seconds a tint change takes.
    float fadeDuration = 0.1f;
    /// Raised on a click while interactable: calls from files, then code listeners.
    Event onClick;

    /// Its own flag and every canvas group above allow interaction.
    bool IsInteractable() const;
    void SetInteractable(bool on) { interactable = on; }
    bool isPressed() const { return pressed_; }
    bool isHovered() const { return hovered_; }
    /// The tint the current state asks for.
    Color TargetTint() const;

    void OnEnable() override;
    void Update(float dt) override;
    void OnDisable() override;

    void OnPointerDown(PointerEventData& e) override;
    void OnPointerUp(PointerEventData& e) override;
    void OnPointerClick(PointerEventData& e) override;
    void OnPointerEnter(PointerEventData& e) override;
    void OnPointerExit(PointerEventData& e) override;

  private:
    Graphic* Target() const;
    bool pressed_ = false;
    bool hovered_ = false;
};

}  // namespace eng::ui
