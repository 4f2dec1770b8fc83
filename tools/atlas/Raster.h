// A small anti-aliased painter for the sprite atlas: shapes are signed distance functions in
// pixels (negative inside), painted with one pixel of smooth coverage at their edges.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <vector>

namespace atlas {

struct V2 {
    float x = 0, y = 0;
};
inline V2 operator+(V2 a, V2 b) {
    return {a.x + b.x, a.y + b.y};
}
inline V2 operator-(V2 a, V2 b) {
    return {a.x - b.x, a.y - b.y};
}
inline V2 operator*(V2 a, float s) {
    return {a.x * s, a.y * s};
}
inline float Dot(V2 a, V2 b) {
    return a.x * b.x + a.y * b.y;
}
inline float Len(V2 a) {
    return std::sqrt(Dot(a, a));
}

struct Rgba {
    float r = 1, g = 1, b = 1, a = 1;
};
/// A colour from 0xRRGGBB and an alpha.
inline Rgba Hex(uint32_t rgb, float a = 1.0f) {
    return {((rgb >> 16) & 255) / 255.0f, ((rgb >> 8) & 255) / 255.0f, (rgb & 255) / 255.0f, a};
}
inline Rgba Mix(Rgba a, Rgba b, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t,
            a.a + (b.a - a.a) * t};
}

/// Signed distance in pixels at a point (y grows downwards, as in the image).
using Sdf = std::function<float(V2)>;
/// Paint colour at a point.
using Paint = std::function<Rgba(V2)>;

// Shapes.
inline Sdf Circle(V2 c, float r) {
    return [=](V2 p) { return Len(p - c) - r; };
}
inline Sdf Ellipse(V2 c, float rx, float ry) {
    // A scaled circle: good enough near the edge for the small eccentricities used here.
    return [=](V2 p) {
        V2 q{(p.x - c.x) / rx, (p.y - c.y) / ry};
        float k = Len(q);
        return (k - 1.0f) * std::min(rx, ry);
    };
}
inline Sdf Capsule(V2 a, V2 b, float r) {
    return [=](V2 p) {
        V2 pa = p - a, ba = b - a;
        float h = std::clamp(Dot(pa, ba) / std::max(Dot(ba, ba), 1e-6f), 0.0f, 1.0f);
        return Len(pa - ba * h) - r;
    };
}
/// Rounded rectangle centred at c with half extents (hx, hy) and corner radius r.
inline Sdf RoundRect(V2 c, float hx, float hy, float r) {
    return [=](V2 p) {
        float qx = std::fabs(p.x - c.x) - hx + r, qy = std::fabs(p.y - c.y) - hy + r;
        float ox = std::max(qx, 0.0f), oy = std::max(qy, 0.0f);
        return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.0f) - r;
    };
}
/// Closed polygon (any winding); distance to the nearest edge, negative inside.
inline Sdf Polygon(std::vector<V2> pts) {
    return [pts](V2 p) {
        float d = 1e9f;
        bool inside = false;
        for (size_t i = 0, j = pts.size() - 1; i < pts.size(); j = i++) {
            V2 a = pts[j], b = pts[i];
            V2 pa = p - a, ba = b - a;
            float h = std::clamp(Dot(pa, ba) / std::max(Dot(ba, ba), 1e-6f), 0.0f, 1.0f);
            d = std::min(d, Len(pa - ba * h));
            if (((a.y > p.y) != (b.y > p.y)) &&
                (p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x))
                inside = !inside;
        }
        return inside ? -d : d;
    };
}
/// A five-pointed star with outer radius ro and inner radius ri, one point up.
inline Sdf Star(V2 c, float ro, float ri) {
    std::vector<V2> pts;
    for (int i = 0; i < 10; ++i) {
        float a = -1.5707963f + i * 3.14159265f / 5.0f;
        float r = (i % 2 == 0) ? ro : ri;
        pts.push_back({c.x + std::cos(a) * r, c.y + std::sin(a) * r});
    }
    return Polygon(pts);
}
/// An arc of a circle (radius R, stroke half width w) between two angles in radians (y down,
/// so positive angles turn clockwise on screen), with round caps.
inline Sdf Arc(V2 c, float R, float w, float a0, float a1) {
    return [=](V2 p) {
        V2 d = p - c;
        float a = std::atan2(d.y, d.x);
        float mid = 0.5f * (a0 + a1), half = 0.5f * (a1 - a0);
        float rel = std::remainder(a - mid, 6.2831853f);
        if (std::fabs(rel) <= half) return std::fabs(Len(d) - R) - w;
        V2 e0{c.x + std::cos(a0) * R, c.y + std::sin(a0) * R};
        V2 e1{c.x + std::cos(a1) * R, c.y + std::sin(a1) * R};
        return std::min(Len(p - e0), Len(p - e1)) - w;
    };
}
inline Sdf Union(Sdf a, Sdf b) {
    return [=](V2 p) { return std::min(a(p), b(p)); };
}
inline Sdf Intersect(Sdf a, Sdf b) {
    return [=](V2 p) { return std::max(a(p), b(p)); };
}
inline Sdf Subtract(Sdf a, Sdf b) {
    return [=](V2 p) { return std::max(a(p), -b(p)); };
}
/// The shape grown outwards by r pixels (negative: shrunk).
inline Sdf Grow(Sdf a, float r) {
    return [=](V2 p) { return a(p) - r; };
}
/// A band of half width w around the shape's edge.
inline Sdf Outline(Sdf a, float w) {
    return [=](V2 p) { return std::fabs(a(p)) - w; };
}

// Paints.
inline Paint Solid(Rgba c) {
    return [=](V2) { return c; };
}
/// A vertical gradient from `top` at y0 to `bottom` at y1.
inline Paint VGradient(Rgba top, Rgba bottom, float y0, float y1) {
    return [=](V2 p) { return Mix(top, bottom, (p.y - y0) / (y1 - y0)); };
}

/// An RGBA image with straight alpha; rows top first (as PNG stores them).
class Raster {
  public:
    Raster(int w, int h) : w_(w), h_(h), px_(static_cast<size_t>(w) * h, Rgba{1, 1, 1, 0}) {}
    int width() const { return w_; }
    int height() const { return h_; }

    /// Composites `paint` over the image where `shape` covers it; `softness` widens the edge
    /// (pixels), `opacity` scales the coverage.
    void Fill(const Sdf& shape, const Paint& paint, float softness = 1.0f, float opacity = 1.0f) {
        for (int y = 0; y < h_; ++y)
            for (int x = 0; x < w_; ++x) {
                V2 p{x + 0.5f, y + 0.5f};
                float d = shape(p);
                float cov = std::clamp(0.5f - d / softness, 0.0f, 1.0f) * opacity;
                if (cov <= 0.0f) continue;
                Rgba c = paint(p);
                Over(px_[static_cast<size_t>(y) * w_ + x], c, cov * c.a);
            }
    }
    /// Copies this image into `dst` at (x, y).
    void Blit(Raster& dst, int x, int y) const {
        for (int j = 0; j < h_; ++j)
            for (int i = 0; i < w_; ++i)
                dst.px_[static_cast<size_t>(y + j) * dst.w_ + x + i] =
                    px_[static_cast<size_t>(j) * w_ + i];
    }
    /// RGBA8 bytes, rows top first.
    std::vector<uint8_t> Bytes() const {
        std::vector<uint8_t> out(px_.size() * 4);
        for (size_t i = 0; i < px_.size(); ++i) {
            const Rgba& c = px_[i];
            out[i * 4 + 0] = Byte(c.r);
            out[i * 4 + 1] = Byte(c.g);
            out[i * 4 + 2] = Byte(c.b);
            out[i * 4 + 3] = Byte(c.a);
        }
        return out;
    }

  private:
    static uint8_t Byte(float v) {
        return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
    }
    static void Over(Rgba& d, const Rgba& s, float a) {
        float outA = a + d.a * (1.0f - a);
        if (outA <= 0.0f) return;
        d.r = (s.r * a + d.r * d.a * (1.0f - a)) / outA;
        d.g = (s.g * a + d.g * d.a * (1.0f - a)) / outA;
        d.b = (s.b * a + d.b * d.a * (1.0f - a)) / outA;
        d.a = outA;
    }

    int w_, h_;
    std::vector<Rgba> px_;
};

}  // namespace atlas
