// Geometry of images: plain, sliced (nine patches) and filled (horizontal, vertical, radial)
// quads, as pure functions of a rectangle and texture coordinates.
#pragma once

#include "core/Math.h"
#include "ui/DrawList.h"
#include "ui/RectTransform.h"

namespace eng::ui {

enum class FillMethod { Horizontal, Vertical, Radial360 };

/// Where a fill starts. Horizontal: 0 left, 1 right. Vertical: 0 bottom, 1 top.
/// Radial360: 0 bottom, 1 right, 2 top, 3 left.
struct FillSettings {
    FillMethod method = FillMethod::Horizontal;
    int origin = 0;
    float amount = 1.0f;    ///< 0..1 (clamped)
    bool clockwise = true;  ///< radial sweeps, as seen on screen
};

/// The part of `r` (with uv from uvMin to uvMax) that a fill shows, as triangles.
void AddFilled(DrawList& out, render::TextureId tex, const Rect& r, Vec2 uvMin, Vec2 uvMax,
               const FillSettings& fill, const Color& c);

/// A nine-patch: corners keep their size, edges stretch one way, the middle both ways.
/// border: left, bottom, right, top in local units (all shrunk by one factor when the rect is
/// smaller than a pair of them);
/// uvBorder: the same borders in texture coordinates.
void AddSliced(DrawList& out, render::TextureId tex, const Rect& r, Vec2 uvMin, Vec2 uvMax,
               Vec4 border, Vec4 uvBorder, const Color& c);

/// A nine-patch cut by a horizontal or vertical fill: the part of the sliced image that the
/// fill shows (a progress bar keeps its rounded start). Radial fills fall back to AddFilled.
void AddSlicedFilled(DrawList& out, render::TextureId tex, const Rect& r, Vec2 uvMin, Vec2 uvMax,
                     Vec4 border, Vec4 uvBorder, const FillSettings& fill, const Color& c);

}  // namespace eng::ui
