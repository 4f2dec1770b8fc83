// Analytic shape tests for the scene queries.
#include "physics/ShapeMath.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace eng::physics::shapes {
namespace {

// Stands for "no hit yet": candidates are reduced with min, and a best still equal to this is a
// miss.
constexpr float kInf = std::numeric_limits<float>::infinity();

glm::vec3 ClosestOnSegment(const glm::vec3& a, const glm::vec3& b, const glm::vec3& p) {
    glm::vec3 ab = b - a;
    float len2 = glm::dot(ab, ab);
    // A segment of no length would divide by zero below; returning a makes a capsule with equal
    // ends act as a sphere.
    if (len2 <= 0.0f) return a;
    // Clamping keeps the point between the ends. With a at 0, b at 4 and p at 6 along one axis, 24
    // / 16 = 1.5 becomes 1, which gives b.
    float t = glm::clamp(glm::dot(p - a, ab) / len2, 0.0f, 1.0f);
    return a + ab * t;
}

// Entry distance of a ray into a sphere; false when the origin is inside or it misses.
bool RaySphere(const glm::vec3& o, const glm::vec3& d, const glm::vec3& c, float r, float& t) {
    // Solves |m + t·d|² = r² for unit d, which leaves t² + 2bt + cc = 0. Starting 5 units before
    // the center with r = 1: b = -5, cc = 24, disc = 1, and the entry is 5 - 1 = 4.
    glm::vec3 m = o - c;
    float b = glm::dot(m, d);
    float cc = glm::dot(m, m) - r * r;
    if (cc < 0.0f) return false;
    float disc = b * b - cc;
    if (disc < 0.0f) return false;
    float tt = -b - std::sqrt(disc);
    if (tt < 0.0f) return false;
    t = tt;
    return true;
}

// Ray against an oriented box; `axis` and `sign` tell the face entered.
bool RayBox(const glm::vec3& o, const glm::vec3& d, const glm::vec3& c, const glm::mat3& axes,
            const glm::vec3& he, float& t, int& axis, float& sign) {
    // The transpose undoes the rotation only because the axes are orthonormal; in the box's own
    // frame the test becomes three pairs of parallel planes.
    glm::vec3 lo = glm::transpose(axes) * (o - c);
    glm::vec3 ld = glm::transpose(axes) * d;
    // An origin exactly on a face counts as inside and gives no hit, whereas RaySphere reports
    // distance 0 for a ray heading inward from the surface.
    if (std::abs(lo.x) <= he.x && std::abs(lo.y) <= he.y && std::abs(lo.z) <= he.z) return false;
    float tmin = -kInf, tmax = kInf;
    axis = 0;
    sign = 1.0f;
    for (int i = 0; i < 3; ++i) {
        // A ray parallel to this pair of planes never crosses them, so it misses when outside them
        // and is otherwise not limited by them. Dividing here would yield infinities or NaN.
        if (std::abs(ld[i]) < 1e-12f) {
            if (std::abs(lo[i]) > he[i]) return false;
            continue;
        }
        float inv = 1.0f / ld[i];
        float t1 = (-he[i] - lo[i]) * inv;
        float t2 = (he[i] - lo[i]) * inv;
        // The sign follows the face met first: the low one for a ray going up the axis, the high
        // one after the swap, so the normal faces the ray. From -5 toward a half extent of 1, t1 =
        // 4, t2 = 6 and the sign is -1.
        float s = -1.0f;
        if (t1 > t2) {
            std::swap(t1, t2);
            s = 1.0f;
        }
        // The ray is in the box only once it is between all three pairs, so the latest entry
        // counts, and it must not come after the earliest exit.
        if (t1 > tmin) {
            tmin = t1;
            axis = i;
            sign = s;
        }
        tmax = std::min(tmax, t2);
        if (tmin > tmax) return false;
    }
    if (tmin < 0.0f) return false;
    t = tmin;
    return true;
}

// Ray against a capsule with the origin outside it.
bool RayCapsule(const glm::vec3& o, const glm::vec3& d, const glm::vec3& p0, const glm::vec3& p1,
                float r, float& t) {
    // The nearest of three entries wins: the two end spheres and the side between them. The origin
    // must be outside the whole capsule, since one in the middle of a long capsule lies outside
    // both spheres and would hit them from within.
    float best = kInf, tt;
    if (RaySphere(o, d, p0, r, tt)) best = tt;
    if (RaySphere(o, d, p1, r, tt)) best = std::min(best, tt);
    glm::vec3 ba = p1 - p0, oa = o - p0;
    float baba = glm::dot(ba, ba), bard = glm::dot(ba, d), baoa = glm::dot(ba, oa);
    float rdoa = glm::dot(d, oa), oaoa = glm::dot(oa, oa);
    float a = baba - bard * bard;
    // a drops to zero when the ray runs along the axis; the side cannot be entered then, and the
    // end spheres alone decide.
    if (baba > 0.0f && a > 1e-12f) {
        float b = baba * rdoa - baoa * bard;
        float c = baba * oaoa - baoa * baoa - r * r * baba;
        float h = b * b - a * c;
        if (h >= 0.0f) {
            tt = (-b - std::sqrt(h)) / a;
            // Place of the hit along the axis, scaled so that 0 is p0 and baba is p1. Beyond
            // either end the infinite cylinder is not part of the capsule.
            float y = baoa + tt * bard;
            if (tt >= 0.0f && y > 0.0f && y < baba) best = std::min(best, tt);
        }
    }
    if (best == kInf) return false;
    t = best;
    return true;
}

// Bits 0, 1 and 2 of i pick the positive side of x, y and z, so corner 5 is (+x, -y, +z). The edge
// table in SweptSphere relies on this numbering.
glm::vec3 BoxCorner(const WorldShape& s, int i) {
    glm::vec3 l((i & 1) ? s.halfExtents.x : -s.halfExtents.x,
                (i & 2) ? s.halfExtents.y : -s.halfExtents.y,
                (i & 4) ? s.halfExtents.z : -s.halfExtents.z);
    return s.center + s.axes * l;
}

}  // namespace

glm::vec3 ClosestPoint(const WorldShape& s, const glm::vec3& p) {
    switch (s.kind) {
        case WorldShape::Sphere: {
            glm::vec3 m = p - s.center;
            float len = glm::length(m);
            return len <= s.radius ? p : s.center + m * (s.radius / len);
        }
        case WorldShape::Capsule: {
            glm::vec3 q = ClosestOnSegment(s.p0, s.p1, p);
            glm::vec3 m = p - q;
            float len = glm::length(m);
            return len <= s.radius ? p : q + m * (s.radius / len);
        }
        case WorldShape::Box:
        default: {
            glm::vec3 l = glm::transpose(s.axes) * (p - s.center);
            // Clamping each coordinate in the box's frame lands on a face, edge or corner as
            // needed and leaves an inside point unchanged.
            l = glm::clamp(l, -s.halfExtents, s.halfExtents);
            return s.center + s.axes * l;
        }
    }
}

bool OverlapsSphere(const WorldShape& s, const glm::vec3& center, float radius) {
    // A center inside the shape is its own closest point, so q is zero and the test passes.
    glm::vec3 q = ClosestPoint(s, center) - center;
    return glm::dot(q, q) <= radius * radius;
}

bool Ray(const WorldShape& s, const glm::vec3& o, const glm::vec3& d, float& t, glm::vec3& normal) {
    switch (s.kind) {
        case WorldShape::Sphere:
            if (!RaySphere(o, d, s.center, s.radius, t)) return false;
            normal = glm::normalize(o + d * t - s.center);
            return true;
        case WorldShape::Capsule: {
            glm::vec3 q = ClosestOnSegment(s.p0, s.p1, o);
            // Meets RayCapsule's condition that the origin is outside, which testing the end
            // spheres alone would not.
            if (glm::dot(o - q, o - q) < s.radius * s.radius) return false;
            if (!RayCapsule(o, d, s.p0, s.p1, s.radius, t)) return false;
            glm::vec3 h = o + d * t;
            // Measuring from the nearest point of the segment gives the right normal on the side
            // and on the rounded ends alike.
            normal = glm::normalize(h - ClosestOnSegment(s.p0, s.p1, h));
            return true;
        }
        case WorldShape::Box:
        default: {
            int axis;
            float sign;
            if (!RayBox(o, d, s.center, s.axes, s.halfExtents, t, axis, sign)) return false;
            normal = s.axes[axis] * sign;
            return true;
        }
    }
}

// A moving sphere touches the shape exactly when its center reaches the shape grown by r, so each
// case is a ray test. Radius 1 swept by 0.5 is a ray against radius 1.5.
bool SweptSphere(const WorldShape& s, const glm::vec3& o, const glm::vec3& d, float r, float& t) {
    switch (s.kind) {
        case WorldShape::Sphere:
            return RaySphere(o, d, s.center, s.radius + r, t);
        case WorldShape::Capsule:
            return RayCapsule(o, d, s.p0, s.p1, s.radius + r, t);
        case WorldShape::Box:
        default: {
            // The box grown by r is the union of the box grown along each axis alone and the
            // twelve edges grown into capsules (their ends cover the rounded corners).
            float best = kInf, tt;
            int axis;
            float sign;
            for (int i = 0; i < 3; ++i) {
                glm::vec3 he = s.halfExtents;
                he[i] += r;
                if (RayBox(o, d, s.center, s.axes, he, tt, axis, sign)) best = std::min(best, tt);
            }
            // Each pair of corner numbers differs in one bit: the first four edges run along x,
            // the next four along y, the last four along z.
            static constexpr int kEdges[12][2] = {{0, 1}, {2, 3}, {4, 5}, {6, 7}, {0, 2}, {1, 3},
                                                  {4, 6}, {5, 7}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
            for (const auto& e : kEdges)
                if (RayCapsule(o, d, BoxCorner(s, e[0]), BoxCorner(s, e[1]), r, tt))
                    best = std::min(best, tt);
            if (best == kInf) return false;
            t = best;
            return true;
        }
    }
}

}  // namespace eng::physics::shapes
