// BelowHudBand: keeps a UI element (a panel's card, a pop-up line) clear of the HUD's top band.
// On a short screen (landscape) the element, drawn where it was laid out, would cover the level
// number or the level bar: it moves down until what it draws (its children too, such as a header
// standing out above a card) lies below the band, and when even the room below the band is too
// short it shrinks to fit. Where there is room it stays where it was laid out.
#pragma once

#include "core/Engine.h"

class BelowHudBand : public eng::Component {
  public:
    /// Panels come and go while the game is paused.
    static constexpr bool kRunsWhilePaused = true;

    /// Room kept between the element and the band, and the screen's bottom, canvas units.
    float margin = 24.0f;
    /// Shrink to fit the room below the band (for elements no tween scales).
    bool scaleToFit = false;

    void OnCreate() override;
    void OnEnable() override;
    void LateUpdate(float dt) override;

    /// Lays the element out now.
    void Fit();

  private:
    eng::Vec2 authored_{0.0f};  // the anchored position it was laid out at
};
