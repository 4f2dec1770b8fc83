/*
 * Scalar, vector and quaternion helpers that hold no state, so calls may come in any order.
 * Degenerate input such as zero-length directions is caught before a division or normalize would
 * yield NaN. Rotation helpers build on each other: RotateTowards measures with Angle and turns
 * with SlerpUnclamped, and LookRotation falls back on FromToRotation.
 */
#include "core/Math.h"

#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

namespace eng::math {

float InverseLerp(float a, float b, float v) {
    if (a == b) return 0.0f;
    // Also works with a above b: InverseLerp(10, 0, 2.5) is -7.5 / -10 = 0.75.
    return Clamp01((v - a) / (b - a));
}

float Repeat(float t, float length) {
    // floor rounds down for negatives too, so -30 with length 360 becomes -30 + 360 = 330.
    return Clamp(t - std::floor(t / length) * length, 0.0f, length);
}

float DeltaAngle(float current, float target) {
    // From 350 to 10 the difference -340 wraps to 20; from 10 to 350 it wraps to 340 and then
    // becomes -20.
    float d = Repeat(target - current, 360.0f);
    if (d > 180.0f) d -= 360.0f;
    return d;
}

float MoveTowards(float current, float target, float maxDelta) {
    if (std::fabs(target - current) <= maxDelta) return target;
    return current + (target > current ? maxDelta : -maxDelta);
}

Vec3 MoveTowards(const Vec3& current, const Vec3& target, float maxDistanceDelta) {
    Vec3 d = target - current;
    float len = glm::length(d);
    // The zero test matters for a negative step, which passes the first test and would then divide
    // by zero.
    if (len <= maxDistanceDelta || len == 0.0f) return target;
    return current + d / len * maxDistanceDelta;
}

bool Approximately(float a, float b) {
    // The tolerance is relative for magnitudes above 1 and a fixed 1e-6 below: near 1000 it is
    // about 0.001.
    return std::fabs(b - a) < std::fmax(1e-6f * std::fmax(std::fabs(a), std::fabs(b)), 1e-6f);
}

float Angle(const Vec3& from, const Vec3& to) {
    float denom = std::sqrt(glm::dot(from, from) * glm::dot(to, to));
    if (denom < 1e-15f) return 0.0f;
    // Rounding can push the cosine just past 1, where acos returns NaN.
    float c = Clamp(glm::dot(from, to) / denom, -1.0f, 1.0f);
    return std::acos(c) * kRad2Deg;
}

Vec3 Slerp(const Vec3& a, const Vec3& b, float t) {
    t = Clamp01(t);
    float la = glm::length(a), lb = glm::length(b);
    float len = la + (lb - la) * t;
    // A zero vector has no direction to turn, so this case blends linearly.
    if (la < 1e-12f || lb < 1e-12f) return a + (b - a) * t;
    Vec3 da = a / la, db = b / lb;
    // atan2 keeps small angles precise where acos of a dot near 1 is coarse.
    float theta = std::atan2(glm::length(glm::cross(da, db)), glm::dot(da, db));
    if (theta < 1e-7f) return da * len;
    Vec3 axis;
    if (kPi - theta < 1e-6f) {
        // Opposite directions: any perpendicular axis is an arc of the same length.
        axis = glm::cross(da, std::fabs(da.x) < 0.9f ? Vec3(1, 0, 0) : Vec3(0, 1, 0));
    } else {
        axis = glm::cross(da, db);
    }
    Quat q = glm::angleAxis(theta * t, glm::normalize(axis));
    // From (2,0,0) to (0,4,0) at t = 0.5 the direction turns 45 degrees and the length is 3.
    return glm::normalize(q * da) * len;
}

Quat Euler(const Vec3& degrees) {
    Quat qx = glm::angleAxis(degrees.x * kDeg2Rad, Vec3(1, 0, 0));
    Quat qy = glm::angleAxis(degrees.y * kDeg2Rad, Vec3(0, 1, 0));
    Quat qz = glm::angleAxis(degrees.z * kDeg2Rad, Vec3(0, 0, 1));
    return qy * qx * qz;
}

static float Wrap360(float deg) {
    float r = std::fmod(deg, 360.0f);
    if (r < 0) r += 360.0f;
    // Snapping values just under 360 keeps a tiny negative angle from reading as almost a full
    // turn.
    if (r >= 360.0f - 1e-4f) r = 0.0f;
    return r;
}

Vec3 ToEuler(const Quat& qIn) {
    Quat q = glm::normalize(qIn);
    // Rotation matrix of q = Ry * Rx * Rz; read X from m[2][1] = -sin(x) (row 1, column 2).
    Mat4 m = glm::mat4_cast(q);
    float sx = -m[2][1];
    float x, y, z;
    // Near X = ±90 degrees, Y and Z turn about the same axis and only their combination can be
    // recovered: X 90, Y 30, Z 10 comes back as 90, 20, 0.
    if (std::fabs(sx) > 0.99999f) {
        // Gimbal lock: fold Z into Y.
        x = sx > 0 ? kPi / 2 : -kPi / 2;
        y = std::atan2(-m[0][2], m[0][0]);
        z = 0.0f;
    } else {
        x = std::asin(Clamp(sx, -1.0f, 1.0f));
        y = std::atan2(m[2][0], m[2][2]);
        z = std::atan2(m[0][1], m[1][1]);
    }
    return Vec3(Wrap360(x * kRad2Deg), Wrap360(y * kRad2Deg), Wrap360(z * kRad2Deg));
}

Quat AngleAxis(float degrees, const Vec3& axis) {
    float len = glm::length(axis);
    if (len < 1e-12f) return Quat(1, 0, 0, 0);
    return glm::angleAxis(degrees * kDeg2Rad, axis / len);
}

Quat LookRotation(const Vec3& forward, const Vec3& up) {
    float fl = glm::length(forward);
    if (fl < 1e-12f) return Quat(1, 0, 0, 0);
    Vec3 f = forward / fl;
    Vec3 r = glm::cross(up, f);
    if (glm::dot(r, r) < 1e-12f) {
        // Up parallel to forward: the shortest arc from +Z is as good as any.
        return FromToRotation(Vec3(0, 0, 1), f);
    }
    r = glm::normalize(r);
    // f and r are perpendicular unit vectors, so u needs no normalize; it replaces the given up,
    // which may lean towards forward.
    Vec3 u = glm::cross(f, r);
    glm::mat3 m(r, u, f);  // columns: right, up, forward
    return glm::normalize(glm::quat_cast(m));
}

Quat FromToRotation(const Vec3& from, const Vec3& to) {
    float lf = glm::length(from), lt = glm::length(to);
    if (lf < 1e-12f || lt < 1e-12f) return Quat(1, 0, 0, 0);
    Vec3 a = from / lf, b = to / lt;
    float c = glm::dot(a, b);
    // For opposite directions the general formula below shrinks to a zero quaternion, so a half
    // turn about some perpendicular axis is used.
    if (c < -0.999999f) {
        Vec3 axis = glm::cross(Vec3(1, 0, 0), a);
        if (glm::dot(axis, axis) < 1e-12f) axis = glm::cross(Vec3(0, 1, 0), a);
        return glm::angleAxis(kPi, glm::normalize(axis));
    }
    Vec3 axis = glm::cross(a, b);
    // (1 + cos, sin * axis) is a multiple of the half-angle quaternion, so normalizing gives the
    // rotation without trigonometry.
    Quat q(1.0f + c, axis.x, axis.y, axis.z);
    return glm::normalize(q);
}

float Angle(const Quat& a, const Quat& b) {
    // q and -q are the same rotation, hence the absolute value.
    float d = std::fabs(glm::dot(glm::normalize(a), glm::normalize(b)));
    // Returning exactly 0 here also keeps acos in range and lets RotateTowards test for zero
    // before dividing.
    if (d > 1.0f - 1e-7f) return 0.0f;
    return 2.0f * std::acos(d) * kRad2Deg;
}

Quat SlerpUnclamped(const Quat& a, const Quat& bIn, float t) {
    Quat b = bIn;
    float c = glm::dot(a, b);
    // Negating b keeps its rotation but selects the shorter arc.
    if (c < 0.0f) {
        b = -b;
        c = -c;
    }
    // For nearly equal rotations sin(theta) approaches zero, so a normalized linear blend replaces
    // the division by it.
    if (c > 0.9995f) return glm::normalize(Quat(a.w + (b.w - a.w) * t, a.x + (b.x - a.x) * t,
                                                a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t));
    float theta = std::acos(c);
    float s = std::sin(theta);
    float wa = std::sin((1 - t) * theta) / s, wb = std::sin(t * theta) / s;
    return glm::normalize(Quat(a.w * wa + b.w * wb, a.x * wa + b.x * wb, a.y * wa + b.y * wb,
                               a.z * wa + b.z * wb));
}

Quat Slerp(const Quat& a, const Quat& b, float t) { return SlerpUnclamped(a, b, Clamp01(t)); }

Quat RotateTowards(const Quat& from, const Quat& to, float maxDegrees) {
    float angle = Angle(from, to);
    if (angle == 0.0f) return to;
    // With 90 degrees between them and a limit of 30, t is 1/3; the cap at 1 prevents overshoot.
    return SlerpUnclamped(from, to, std::fmin(1.0f, maxDegrees / angle));
}

Mat4 TRS(const Vec3& t, const Quat& r, const Vec3& s) {
    Mat4 m = glm::mat4_cast(r);
    // Scaling the rotation's columns equals multiplying by a scale matrix on the right, so points
    // are scaled, then rotated, then moved.
    m[0] *= s.x;
    m[1] *= s.y;
    m[2] *= s.z;
    m[3] = Vec4(t, 1.0f);
    return m;
}

}  // namespace eng::math
