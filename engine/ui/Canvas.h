// Canvas: the root of a screen-space user interface. Its rectangle covers the screen, in
// canvas units scaled from a reference resolution, so a layout made for 1080x1920 fits any
// portrait screen; a world position below it is in screen pixels.
#pragma once

#include "core/Component.h"
#include "core/Math.h"

namespace eng::ui {

class RectTransform;

class Canvas : public Component {
  public:
    /// The screen size the layout is made for, pixels.
    Vec2 referenceResolution{1080.0f, 1920.0f};
    /// 0 scales with the width, 1 with the height; between, a blend of the two (logarithmic).
    float matchWidthOrHeight = 0.5f;
    /// True: the scale that keeps the whole reference size on screen (the smaller of the two
    /// ratios), whatever the shape of the screen; matchWidthOrHeight is then not used.
    bool fitInside = false;
    /// Canvases draw in increasing order (equal orders in creation order); later draws on top.
    int sortingOrder = 0;

    /// Screen pixels per canvas unit for a screen of w x h pixels.
    float ScaleFactorFor(int w, int h) const;
    /// The scale of the last fit.
    float scaleFactor() const { return scaleFactor_; }
    /// Covers a w x h pixel screen: size, position and scale of the canvas's own rectangle.
    void FitScreen(int w, int h);
    RectTransform* rectTransform() const;

    void OnCreate() override;

  private:
    float scaleFactor_ = 1.0f;
};

}  // namespace eng::ui
