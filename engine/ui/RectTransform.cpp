// RectTransform: anchor and pivot layout inside the parent's rectangle.
#include "ui/RectTransform.h"

namespace eng::ui {

// Turns the anchor, pivot, position and size fields into a local position and a rectangle around
// the pivot. Resolve first resolves the chain of RectTransform parents through ParentRect, then
// ResolveIn computes this element from the parent's rectangle. The setters write their fields and
// resolve at the end, so rect_ is current when they return. ContainsScreenPointAsResolved reads
// rect_ as it stands and needs an earlier resolve.
Vec2 RectTransform::AnchorReference(const Rect& pr) const {
    Vec2 lo = pr.min() + anchorMin * pr.size();
    Vec2 hi = pr.min() + anchorMax * pr.size();
    // The pivot also picks the point between the anchors: with a parent from -100 to 100, anchors
    // 0 and 1 and a pivot of 0.25, the reference is -50.
    return lo + (hi - lo) * pivot;
}

Rect RectTransform::ParentRect() {
    if (auto* p = dynamic_cast<RectTransform*>(parent())) {
        p->Resolve();
        return p->rect_;
    }
    return {};
}

void RectTransform::Resolve() {
    ResolveIn(ParentRect());
}

void RectTransform::ResolveIn(const Rect& pr) {
    Vec2 ref = AnchorReference(pr);
    Vec3 lp = localPosition();
    // Someone placed the element through the Transform: its position wins over the field.
    if (lp != written_) anchoredPosition = Vec2(lp) - ref;
    Vec3 target(ref + anchoredPosition, lp.z);
    if (target != lp) SetLocalPosition(target);
    // Remembers our own write. Otherwise the next resolve would take it for an outside placement,
    // and the element would stay put when its parent's rectangle changes.
    written_ = target;
    Vec2 size = (anchorMax - anchorMin) * pr.size() + sizeDelta;
    rect_ = Rect{-pivot.x * size.x, -pivot.y * size.y, size.x, size.y};
}

Rect RectTransform::rect() {
    Resolve();
    return rect_;
}

void RectTransform::SetSizeWithCurrentAnchors(Vec2 size) {
    Rect pr = ParentRect();
    sizeDelta = size - (anchorMax - anchorMin) * pr.size();
    Resolve();
}

void RectTransform::SetAnchoredPosition(Vec2 p) {
    Resolve();  // take over any pending position write first, so p is not overridden by it
    anchoredPosition = p;
    Resolve();
}

void RectTransform::SetSizeDelta(Vec2 s) {
    sizeDelta = s;
    Resolve();
}

void RectTransform::SetLayout(Vec2 aMin, Vec2 aMax, Vec2 piv, Vec2 pos, Vec2 sizeD) {
    Resolve();
    anchorMin = aMin;
    anchorMax = aMax;
    pivot = piv;
    anchoredPosition = pos;
    sizeDelta = sizeD;
    Resolve();
}

void RectTransform::Stretch(float left, float bottom, float right, float top) {
    // Margins of left 10 and right 30 give position -10 and size delta -40: in a parent from -100
    // to 100 the element spans -90 to 70.
    SetLayout({0, 0}, {1, 1}, {0.5f, 0.5f}, {(left - right) * 0.5f, (bottom - top) * 0.5f},
              {-(left + right), -(bottom + top)});
}

std::array<Vec3, 4> RectTransform::GetWorldCorners() {
    Rect r = rect();
    const Mat4& m = localToWorldMatrix();
    auto w = [&](float x, float y) { return Vec3(m * Vec4(x, y, 0, 1)); };
    return {w(r.xMin(), r.yMin()), w(r.xMin(), r.yMax()), w(r.xMax(), r.yMax()),
            w(r.xMax(), r.yMin())};
}

bool RectTransform::ContainsScreenPoint(Vec2 screen) {
    Resolve();
    return ContainsScreenPointAsResolved(screen);
}

bool RectTransform::ContainsScreenPointAsResolved(Vec2 screen) const {
    const Mat4& m = localToWorldMatrix();
    Vec3 local = Vec3(glm::inverse(m) * Vec4(screen, m[3].z, 1.0f));
    return rect_.Contains(Vec2(local));
}

}  // namespace eng::ui
