// Math types (GLM) and the helpers game code needs on top of them.
// Frame: +X right, +Y up, +Z forward. Angles in degrees. Euler angles apply Z, then X, then Y.
#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace eng {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat4 = glm::mat4;
/// Linear RGBA, each channel 0..1 (as authored: files give sRGB-looking values, see render).
using Color = glm::vec4;

namespace math {

constexpr float kPi = 3.14159265358979323846f;
constexpr float kDeg2Rad = kPi / 180.0f;
constexpr float kRad2Deg = 180.0f / kPi;

inline float Clamp01(float v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }
inline float Clamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }
inline int Clamp(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }
inline float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }
inline float LerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }
inline Vec3 Lerp(const Vec3& a, const Vec3& b, float t) { return a + (b - a) * Clamp01(t); }
inline Color Lerp(const Color& a, const Color& b, float t) { return a + (b - a) * Clamp01(t); }
/// Where v lies between a and b, clamped to 0..1 (0 when a == b).
float InverseLerp(float a, float b, float v);
/// t wrapped into [0, length).
float Repeat(float t, float length);
/// Shortest signed difference between two angles, in (-180, 180].
float DeltaAngle(float current, float target);
float MoveTowards(float current, float target, float maxDelta);
Vec3 MoveTowards(const Vec3& current, const Vec3& target, float maxDistanceDelta);

/// The engine's vector equality: squared distance below 1e-10.
inline bool Approximately(const Vec3& a, const Vec3& b) {
    Vec3 d = a - b;
    return glm::dot(d, d) < 1e-10f;
}
bool Approximately(float a, float b);

/// Angle between two directions in degrees (0..180); 0 if either is zero.
float Angle(const Vec3& from, const Vec3& to);
/// Spherical interpolation of vectors seen from the origin: the direction turns along the arc
/// by t of the angle, the length moves linearly. t is clamped to 0..1.
Vec3 Slerp(const Vec3& a, const Vec3& b, float t);

/// Rotation from Euler angles in degrees: Z first, then X, then Y (q = qY * qX * qZ).
Quat Euler(const Vec3& degrees);
inline Quat Euler(float x, float y, float z) { return Euler(Vec3(x, y, z)); }
/// Euler angles in degrees, each in [0, 360), that Euler() turns back into q.
Vec3 ToEuler(const Quat& q);
Quat AngleAxis(float degrees, const Vec3& axis);
/// Rotation whose +Z points along forward and whose +Y is as close to up as possible.
/// Identity for a zero forward.
Quat LookRotation(const Vec3& forward, const Vec3& up = Vec3(0, 1, 0));
/// The shortest-arc rotation turning direction `from` onto direction `to`.
Quat FromToRotation(const Vec3& from, const Vec3& to);
/// Turns from towards to by at most maxDegrees (never past to).
Quat RotateTowards(const Quat& from, const Quat& to, float maxDegrees);
/// Angle in degrees between two rotations (0..180).
float Angle(const Quat& a, const Quat& b);
/// Spherical interpolation of rotations along the shorter way; t clamped to 0..1.
Quat Slerp(const Quat& a, const Quat& b, float t);
Quat SlerpUnclamped(const Quat& a, const Quat& b, float t);
Mat4 TRS(const Vec3& t, const Quat& r, const Vec3& s);

}  // namespace math
}  // namespace eng
