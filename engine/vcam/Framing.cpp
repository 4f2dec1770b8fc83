// The framing lens and the framing solver.
#include "vcam/Framing.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace eng::vcam {

float FitFieldOfView(float fieldOfView, float fitAspect, float aspect) {
    if (!(fitAspect > 0.0f) || !(aspect > 0.0f) || aspect >= fitAspect) return fieldOfView;
    const float half = std::tan(fieldOfView * 0.5f * math::kDeg2Rad) * fitAspect / aspect;
    return 2.0f * std::atan(half) * math::kRad2Deg;
}

namespace {

/// Nothing nearer than this to the camera counts as in front of it (world units).
constexpr float kNear = 0.3f;

struct Interval {
    float lo = -std::numeric_limits<float>::infinity();
    float hi = std::numeric_limits<float>::infinity();
    bool empty() const { return lo > hi; }
    /// The point of the interval nearest to 0, or its middle when it is empty.
    float Nearest() const { return empty() ? 0.5f * (lo + hi) : std::clamp(0.0f, lo, hi); }
};

/// Camera-local corners of the boxes, relative to the goal position.
struct LocalCorners {
    std::vector<Vec3> points;
    std::vector<int> priority;
    std::vector<float> inset;
    std::vector<char> backOff;  ///< the camera may back off to fit this corner's box
};

struct Slide {
    Interval x, y;
    bool inFront = true;
    bool fits() const { return inFront && !x.empty() && !y.empty(); }
};

/// The slides in the camera plane that keep every corner in the area with the camera backed
/// off by `back`, for the corners of priority <= maxPriority (of boxes that may make the camera
/// back off only, with `backOffOnly`).
Slide SlideAt(const LocalCorners& c, float back, int maxPriority, float th, float tv,
              const SafeArea& a, bool backOffOnly = false) {
    Slide s;
    for (size_t i = 0; i < c.points.size(); ++i) {
        if (c.priority[i] > maxPriority || (backOffOnly && !c.backOff[i])) continue;
        const Vec3& q = c.points[i];
        const float depth = q.z + back;
        if (depth <= kNear) {
            s.inFront = false;
            continue;
        }
        const float in = c.inset[i];
        // Viewport x of the corner after a slide dx: 0.5 + (q.x - dx) / (2 depth th).
        s.x.lo = std::max(s.x.lo, q.x - (a.right - in - 0.5f) * 2.0f * depth * th);
        s.x.hi = std::min(s.x.hi, q.x - (a.left + in - 0.5f) * 2.0f * depth * th);
        s.y.lo = std::max(s.y.lo, q.y - (a.top - in - 0.5f) * 2.0f * depth * tv);
        s.y.hi = std::min(s.y.hi, q.y - (a.bottom + in - 0.5f) * 2.0f * depth * tv);
    }
    return s;
}

}  // namespace

Vec3 FramePosition(const Vec3& goal, const FramingLens& lens, const SafeArea& area,
                   const std::vector<FramingBox>& boxes, float maxBackOff) {
    if (boxes.empty()) return goal;
    const float tv = std::tan(lens.fieldOfView * 0.5f * math::kDeg2Rad);
    const float th = tv * lens.aspect;
    const Quat inverse = glm::inverse(lens.orientation);
    // Kept from call to call, with room for any likely shot from the start: a camera framing
    // every frame allocates only when it frames more boxes than that.
    thread_local LocalCorners corners = [] {
        LocalCorners c;
        c.points.reserve(32 * 8);
        c.priority.reserve(32 * 8);
        c.inset.reserve(32 * 8);
        c.backOff.reserve(32 * 8);
        return c;
    }();
    corners.points.clear();
    corners.priority.clear();
    corners.inset.clear();
    corners.backOff.clear();
    int lowest = std::numeric_limits<int>::max(), highest = std::numeric_limits<int>::min();
    for (const FramingBox& b : boxes) {
        for (int k = 0; k < 8; ++k) {
            const Vec3 p((k & 1) ? b.max.x : b.min.x, (k & 2) ? b.max.y : b.min.y,
                         (k & 4) ? b.max.z : b.min.z);
            corners.points.push_back(inverse * (p - goal));
            corners.priority.push_back(b.priority);
            corners.inset.push_back(b.inset);
            corners.backOff.push_back(b.backOff ? 1 : 0);
        }
        lowest = std::min(lowest, b.priority);
        highest = std::max(highest, b.priority);
    }
    maxBackOff = std::max(0.0f, maxBackOff);
    auto place = [&](float back, const Slide& s) {
        return goal + lens.orientation * Vec3(s.x.Nearest(), s.y.Nearest(), -back);
    };
    for (int keep = highest;; --keep) {
        // Priorities are let go from the highest number down, but never the most important.
        const int maxPriority = std::max(keep, lowest);
        // The least back-off that fits the boxes allowed to ask for one...
        float back = 0.0f;
        Slide s = SlideAt(corners, 0.0f, maxPriority, th, tv, area, true);
        if (!s.fits()) {
            Slide far = SlideAt(corners, maxBackOff, maxPriority, th, tv, area, true);
            if (!far.fits()) {
                if (maxPriority == lowest) return place(maxBackOff, SlideAt(corners, maxBackOff, maxPriority, th, tv, area));
                continue;
            }
            // Backing off only widens what fits: the least distance that fits, by bisection.
            float lo = 0.0f, hi = maxBackOff;
            for (int i = 0; i < 24; ++i) {
                const float mid = 0.5f * (lo + hi);
                if (SlideAt(corners, mid, maxPriority, th, tv, area, true).fits())
                    hi = mid;
                else
                    lo = mid;
            }
            back = hi;
        }
        // ...then the slide that fits them all from there, the others too.
        Slide all = SlideAt(corners, back, maxPriority, th, tv, area);
        if (all.fits()) return place(back, all);
        if (maxPriority == lowest) return place(back, SlideAt(corners, back, maxPriority, th, tv, area, true));
    }
}

bool BoxInArea(const Vec3& position, const FramingLens& lens, const SafeArea& area,
               const FramingBox& box) {
    const float tv = std::tan(lens.fieldOfView * 0.5f * math::kDeg2Rad);
    const float th = tv * lens.aspect;
    const Quat inverse = glm::inverse(lens.orientation);
    for (int k = 0; k < 8; ++k) {
        const Vec3 p((k & 1) ? box.max.x : box.min.x, (k & 2) ? box.max.y : box.min.y,
                     (k & 4) ? box.max.z : box.min.z);
        const Vec3 q = inverse * (p - position);
        if (q.z <= kNear) return false;
        const float u = 0.5f + q.x / (2.0f * q.z * th);
        const float v = 0.5f + q.y / (2.0f * q.z * tv);
        // A box placed by FramePosition touches the edge: rounding must not push it out.
        const float in = box.inset - 1e-5f;
        if (u < area.left + in || u > area.right - in || v < area.bottom + in || v > area.top - in)
            return false;
    }
    return true;
}

}  // namespace eng::vcam
