// Image geometry: fills and nine patches.
#include "ui/FillGeometry.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace eng::ui {

namespace {

/// The point on the square [-1, 1]^2 in direction `degrees` (counter-clockwise from +x).
Vec2 SquareBoundary(float degrees) {
    float a = degrees * math::kDeg2Rad;
    Vec2 d(std::cos(a), std::sin(a));
    return d / std::max(std::fabs(d.x), std::fabs(d.y));
}

}  // namespace

void AddFilled(DrawList& out, render::TextureId tex, const Rect& r, Vec2 uvMin, Vec2 uvMax,
               const FillSettings& fill, const Color& c) {
    const float amount = math::Clamp01(fill.amount);
    if (amount <= 0.0f) return;
    auto lerp = [](Vec2 a, Vec2 b, Vec2 t) { return a + (b - a) * t; };
    if (fill.method != FillMethod::Radial360) {
        Vec2 t0(0.0f), t1(1.0f);  // the shown part, fractions of the rect
        int axis = fill.method == FillMethod::Horizontal ? 0 : 1;
        if (fill.origin == 1)
            t0[axis] = 1.0f - amount;
        else
            t1[axis] = amount;
        out.AddQuad(tex, lerp(r.min(), r.max(), t0), lerp(r.min(), r.max(), t1),
                    lerp(uvMin, uvMax, t0), lerp(uvMin, uvMax, t1), c);
        return;
    }
    if (amount >= 1.0f) {
        out.AddQuad(tex, r.min(), r.max(), uvMin, uvMax, c);
        return;
    }
    // A fan around the centre, over the part of the square's boundary the sweep covers; the
    // sweep is measured on the unit square, so a quarter fill is one quadrant at any aspect.
    static constexpr float kStart[4] = {-90.0f, 0.0f, 90.0f, 180.0f};
    const float start = kStart[std::clamp(fill.origin, 0, 3)];
    const float dir = fill.clockwise ? -1.0f : 1.0f;
    const float sweep = amount * 360.0f;
    std::array<Vec2, 7> pts;
    int n = 0;
    pts[n++] = Vec2(0.0f);
    pts[n++] = SquareBoundary(start);
    std::array<float, 4> corners{};
    for (int i = 0; i < 4; ++i) {
        float rel = std::fmod(((45.0f + 90.0f * i) - start) * dir + 720.0f, 360.0f);
        corners[static_cast<size_t>(i)] = rel;
    }
    std::sort(corners.begin(), corners.end());
    for (float rel : corners)
        if (rel > 0.0f && rel < sweep) pts[n++] = SquareBoundary(start + dir * rel);
    pts[n++] = SquareBoundary(start + dir * sweep);
    std::array<Vec2, 7> pos, uv;
    for (int i = 0; i < n; ++i) {
        Vec2 t = (pts[static_cast<size_t>(i)] + 1.0f) * 0.5f;
        pos[static_cast<size_t>(i)] = lerp(r.min(), r.max(), t);
        uv[static_cast<size_t>(i)] = lerp(uvMin, uvMax, t);
    }
    out.AddFan(tex, pos.data(), uv.data(), n, c);
}

void AddSliced(DrawList& out, render::TextureId tex, const Rect& r, Vec2 uvMin, Vec2 uvMax,
               Vec4 border, Vec4 uvBorder, const Color& c) {
    // Borders larger than the rect shrink, all by the same factor so that round corners stay
    // round (a thin bar made from a pill keeps round ends).
    float sx = border.x + border.z > r.width && border.x + border.z > 0
                   ? r.width / (border.x + border.z)
                   : 1.0f;
    float sy = border.y + border.w > r.height && border.y + border.w > 0
                   ? r.height / (border.y + border.w)
                   : 1.0f;
    sx = sy = std::min(sx, sy);
    const float xs[4] = {r.xMin(), r.xMin() + border.x * sx, r.xMax() - border.z * sx, r.xMax()};
    const float ys[4] = {r.yMin(), r.yMin() + border.y * sy, r.yMax() - border.w * sy, r.yMax()};
    const float us[4] = {uvMin.x, uvMin.x + uvBorder.x, uvMax.x - uvBorder.z, uvMax.x};
    const float vs[4] = {uvMin.y, uvMin.y + uvBorder.y, uvMax.y - uvBorder.w, uvMax.y};
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i) {
            if (xs[i + 1] - xs[i] <= 0.0f || ys[j + 1] - ys[j] <= 0.0f) continue;
            out.AddQuad(tex, {xs[i], ys[j]}, {xs[i + 1], ys[j + 1]}, {us[i], vs[j]},
                        {us[i + 1], vs[j + 1]}, c);
        }
}

void AddSlicedFilled(DrawList& out, render::TextureId tex, const Rect& r, Vec2 uvMin, Vec2 uvMax,
                     Vec4 border, Vec4 uvBorder, const FillSettings& fill, const Color& c) {
    if (fill.method == FillMethod::Radial360) {
        AddFilled(out, tex, r, uvMin, uvMax, fill, c);
        return;
    }
    const float amount = math::Clamp01(fill.amount);
    if (amount <= 0.0f) return;
    // Scratch for the nine patches, kept between calls so a steady frame allocates nothing.
    static thread_local DrawList full;
    full.Clear();
    AddSliced(full, tex, r, uvMin, uvMax, border, uvBorder, c);
    // The shown span along the fill axis; each patch is clipped to it.
    const int axis = fill.method == FillMethod::Horizontal ? 0 : 1;
    const float lo = r.min()[axis], len = r.size()[axis];
    const float keepMin = fill.origin == 1 ? lo + len * (1.0f - amount) : lo;
    const float keepMax = fill.origin == 1 ? lo + len : lo + len * amount;
    for (size_t q = 0; q < full.vertices.size(); q += 4) {
        Vec2 pMin = full.vertices[q].position, pMax = full.vertices[q + 2].position;
        Vec2 tMin = full.vertices[q].uv, tMax = full.vertices[q + 2].uv;
        float a = std::max(pMin[axis], keepMin), b = std::min(pMax[axis], keepMax);
        if (b <= a) continue;
        float span = pMax[axis] - pMin[axis];
        Vec2 nMin = pMin, nMax = pMax, uMin = tMin, uMax = tMax;
        nMin[axis] = a;
        nMax[axis] = b;
        uMin[axis] = tMin[axis] + (tMax[axis] - tMin[axis]) * (a - pMin[axis]) / span;
        uMax[axis] = tMin[axis] + (tMax[axis] - tMin[axis]) * (b - pMin[axis]) / span;
        out.AddQuad(tex, nMin, nMax, uMin, uMax, c);
    }
}

}  // namespace eng::ui
