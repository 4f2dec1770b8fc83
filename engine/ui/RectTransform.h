// RectTransform: the transform of a user-interface element, a rectangle placed inside its
// parent's rectangle by anchors, a pivot, an anchored position and a size delta.
//
// Units are canvas units (the 1080x1920 reference of a screen-space canvas); under a
// screen-space canvas a world position is in screen pixels, origin bottom-left, y up.
//
// The rectangle follows the fields at the canvas layout pass (every frame before input and
// drawing) or at once through the setters and Resolve(). A write to the transform's position
// (world or local) moves the anchored position with it, so tweens and code that place UI
// elements by position keep working.
#pragma once

#include <array>

#include "core/Math.h"
#include "core/Transform.h"

namespace eng::ui {

/// An axis-aligned rectangle: x, y of the lower-left corner, width, height.
struct Rect {
    float x = 0, y = 0, width = 0, height = 0;
    float xMin() const { return x; }
    float yMin() const { return y; }
    float xMax() const { return x + width; }
    float yMax() const { return y + height; }
    Vec2 min() const { return {x, y}; }
    Vec2 max() const { return {x + width, y + height}; }
    Vec2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
    Vec2 size() const { return {width, height}; }
    bool Contains(Vec2 p) const {
        return p.x >= x && p.x <= x + width && p.y >= y && p.y <= y + height;
    }
    bool operator==(const Rect&) const = default;
};

class RectTransform : public Transform {
  public:
    /// Anchors as fractions of the parent's rectangle (0,0 lower left, 1,1 upper right).
    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    /// Position of the pivot relative to the anchors' reference point, canvas units.
    Vec2 anchoredPosition{0.0f, 0.0f};
    /// Size added to the distance between the anchors: the size itself when both anchors agree.
    Vec2 sizeDelta{100.0f, 100.0f};
    /// The point of the rectangle that sits at the anchored position (fractions of the size).
    Vec2 pivot{0.5f, 0.5f};

    RectTransform() = default;
    RectTransform(const RectTransform& o) = default;

    /// The rectangle in local space (relative to the pivot), as of the last resolve.
    Rect rect();
    /// The size in canvas units: sizeDelta plus the anchors' span of the parent's size.
    Vec2 size() { return rect().size(); }
    /// Sets sizeDelta so that the rectangle gets this size, and resolves.
    void SetSizeWithCurrentAnchors(Vec2 size);
    void SetAnchoredPosition(Vec2 p);
    void SetSizeDelta(Vec2 s);
    /// Places all four fields at once (e.g. anchors at a corner), then resolves.
    void SetLayout(Vec2 anchorMin, Vec2 anchorMax, Vec2 pivot, Vec2 anchoredPosition,
                   Vec2 sizeDelta);
    /// Stretches the rectangle over the parent, inset by the given margins (canvas units).
    void Stretch(float left = 0, float bottom = 0, float right = 0, float top = 0);

    /// World corners: lower left, upper left, upper right, lower right (screen pixels under a
    /// screen-space canvas).
    std::array<Vec3, 4> GetWorldCorners();
    /// True when the screen point (pixels) lies inside the rectangle as drawn.
    bool ContainsScreenPoint(Vec2 screen);
    /// As ContainsScreenPoint, for a rectangle resolved this frame (the layout pass's hits).
    bool ContainsScreenPointAsResolved(Vec2 screen) const;

    /// Applies the fields (or takes over a position written through the Transform), so that
    /// rect() and the world pose are current. Parents are resolved first.
    void Resolve();
    /// As Resolve, with the parent's rectangle already known (the layout pass walks down).
    void ResolveIn(const Rect& parentRect);
    /// The parent's local rectangle, or an empty one at the origin for a root.
    Rect ParentRect();
    /// The local rectangle as of the last resolve, without resolving again.
    const Rect& lastRect() const { return rect_; }

  private:
    Vec2 AnchorReference(const Rect& parent) const;
    Rect rect_{};
    Vec3 written_{0.0f};  // the local position last written by a resolve
};

}  // namespace eng::ui
