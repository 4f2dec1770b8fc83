// Image: a sprite or a plain colour over its rectangle; plain, sliced (panels) or filled
// (progress bars, radial timers).
#pragma once

#include "ui/FillGeometry.h"
#include "ui/Graphic.h"
#include "ui/Sprite.h"

namespace eng::ui {

enum class ImageType { Simple, Sliced, Filled };

class Image : public Graphic {
  public:
    /// Null: a plain rectangle of `color`.
    const Sprite* sprite = nullptr;
    /// Named so in files too: "type" there names the component.
    ImageType imageType = ImageType::Simple;
    FillMethod fillMethod = FillMethod::Horizontal;
    /// See FillSettings::origin.
    int fillOrigin = 0;
    /// 0..1: how much a filled image shows.
    float fillAmount = 1.0f;
    bool fillClockwise = true;
    /// Simple images: keep the sprite's aspect, centred in the rectangle.
    bool preserveAspect = false;
    /// Sliced images: sprite pixels per local unit of border (2 halves the borders).
    float pixelsPerUnitMultiplier = 1.0f;

    void SetFillAmount(float amount) { fillAmount = math::Clamp01(amount); }
    float GetFillAmount() const { return fillAmount; }
    /// Sets the rectangle's size to the sprite's size in pixels.
    void SetNativeSize();

    void Populate(DrawList& out, const DrawContext& ctx) override;

  private:
    Vec4 SliceBorder() const;
    Vec4 UvBorder() const;
};

}  // namespace eng::ui
