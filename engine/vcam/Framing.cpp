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

/// A corner of a box in camera-local space, relative to the goal position, with the area's
/// edges (less the box's inset) as the slide bounds scale them: the slide that keeps it inside
/// at depth d runs from q.x - right * d * th to q.x - left * d * th.
struct Corner {
    Vec3 q;
    float right, left, top, bottom;
    int priority;
    bool backOff;  ///< the camera may back off to fit this corner's box
};

struct Slide {
    Interval x, y;
    bool inFront = true;
    bool fits() const { return inFront && !x.empty() && !y.empty(); }
};

/// The slides in the camera plane that keep every corner in the area with the camera backed
/// off by `back`.
Slide SlideAt(const std::vector<Corner>& corners, float back, float th, float tv) {
    Slide s;
    for (const Corner& c : corners) {
        const float depth = c.q.z + back;
        if (depth <= kNear) {
            s.inFront = false;
            continue;
        }
        // Viewport x of the corner after a slide dx: 0.5 + (q.x - dx) / (2 depth th).
        s.x.lo = std::max(s.x.lo, c.q.x - c.right * depth * th);
        s.x.hi = std::min(s.x.hi, c.q.x - c.left * depth * th);
        s.y.lo = std::max(s.y.lo, c.q.y - c.top * depth * tv);
        s.y.hi = std::min(s.y.hi, c.q.y - c.bottom * depth * tv);
    }
    return s;
}

std::vector<Corner> WithRoom() {
    std::vector<Corner> v;
    v.reserve(32 * 8);
    return v;
}

}  // namespace

Vec3 FramePosition(const Vec3& goal, const FramingLens& lens, const SafeArea& area,
                   const std::vector<FramingBox>& boxes, float maxBackOff) {
    if (boxes.empty()) return goal;
    const float tv = std::tan(lens.fieldOfView * 0.5f * math::kDeg2Rad);
    const float th = tv * lens.aspect;
    const Quat inverse = glm::inverse(lens.orientation);
    // Kept from call to call, with room for any likely shot from the start: a camera framing
    // every frame allocates only when it frames more boxes than that. `every` holds the
    // corners of the boxes kept, `backing` those of them that may make the camera back off.
    thread_local std::vector<Corner> corners = WithRoom(), every = WithRoom(), backing = WithRoom();
    corners.clear();
    int lowest = std::numeric_limits<int>::max(), highest = std::numeric_limits<int>::min();
    for (const FramingBox& b : boxes) {
        const float in = b.inset;
        for (int k = 0; k < 8; ++k) {
            const Vec3 p((k & 1) ? b.max.x : b.min.x, (k & 2) ? b.max.y : b.min.y,
                         (k & 4) ? b.max.z : b.min.z);
            corners.push_back({inverse * (p - goal), (area.right - in - 0.5f) * 2.0f,
                               (area.left + in - 0.5f) * 2.0f, (area.top - in - 0.5f) * 2.0f,
                               (area.bottom + in - 0.5f) * 2.0f, b.priority, b.backOff});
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
        every.clear();
        backing.clear();
        for (const Corner& c : corners) {
            if (c.priority > maxPriority) continue;
            every.push_back(c);
            if (c.backOff) backing.push_back(c);
        }
        // The least back-off that fits the boxes allowed to ask for one...
        float back = 0.0f;
        Slide s = SlideAt(backing, 0.0f, th, tv);
        if (!s.fits()) {
            Slide far = SlideAt(backing, maxBackOff, th, tv);
            if (!far.fits()) {
                if (maxPriority == lowest) return place(maxBackOff, SlideAt(every, maxBackOff, th, tv));
                continue;
            }
            // Backing off only widens what fits: the least distance that fits, by bisection.
            float lo = 0.0f, hi = maxBackOff;
            for (int i = 0; i < 24; ++i) {
                const float mid = 0.5f * (lo + hi);
                if (SlideAt(backing, mid, th, tv).fits())
                    hi = mid;
                else
                    lo = mid;
            }
            back = hi;
        }
        // ...then the slide that fits them all from there, the others too.
        Slide all = SlideAt(every, back, th, tv);
        if (all.fits()) return place(back, all);
        if (maxPriority == lowest) return place(back, SlideAt(backing, back, th, tv));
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
