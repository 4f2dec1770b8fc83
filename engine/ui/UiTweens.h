// Tweens of UI values, beside the transform tweens of motion/Tween.h: canvas-group and graphic
// fades, graphic colours, anchored positions, sizes and fill amounts. Each tween's target is
// the component it changes, so it ends quietly when that component is destroyed.
//
//   eng::tween::Fade(topBar, 0.0f, 0.5f).OnStart([&] { gesture.SetActive(false); });
#pragma once

#include "core/Math.h"
#include "motion/Tween.h"

namespace eng {
namespace ui {
class CanvasGroup;
class Graphic;
class Image;
class RectTransform;
class Text3D;
}  // namespace ui

namespace tween {

/// Canvas-group alpha to `endAlpha` over `seconds`.
Tween Fade(ui::CanvasGroup& group, float endAlpha, float seconds);
/// Only the alpha of a graphic's colour (the colour channels may change meanwhile).
Tween Fade(ui::Graphic& graphic, float endAlpha, float seconds);
Tween Fade(ui::Text3D& text, float endAlpha, float seconds);
Tween ColorTo(ui::Graphic& graphic, const Color& end, float seconds);
/// Anchored position (canvas units).
Tween AnchorPos(ui::RectTransform& rect, const Vec2& end, float seconds);
Tween SizeDelta(ui::RectTransform& rect, const Vec2& end, float seconds);
Tween FillAmount(ui::Image& image, float end, float seconds);

}  // namespace tween
}  // namespace eng
