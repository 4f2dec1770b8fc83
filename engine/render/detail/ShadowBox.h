// The part of the world the shadow map covers, shared by the GPU pass that draws the map and
// the frame gathering that picks which objects outside the view may cast into it.
#pragma once

#include <algorithm>
#include <cmath>

#include "core/Math.h"
#include "render/detail/FrameData.h"

namespace eng::render::detail {

/// Seen from the sun: a square of half side `radius` across `direction`, from `eye` to
/// 2·radius + backMargin along it.
struct ShadowBox {
    Vec3 centre{0.0f};
    Vec3 direction{0.0f, -1.0f, 0.0f};  ///< normalised, the way the light travels
    float radius = 0.0f;
    float backMargin = 100.0f;  ///< casters this far towards the sun beyond the view's sphere
    Vec3 eye() const { return centre - direction * (radius + backMargin); }
    float depth() const { return 2.0f * radius + backMargin; }
};

/// A sphere around the part of the view frustum that gets shadows (up to `shadowDistance`); a
/// sphere keeps the map's size constant as the camera turns.
inline ShadowBox FitShadowBox(const CameraView& cam, const Vec3& lightDirection,
                              float shadowDistance) {
    const float dist = std::min(shadowDistance, cam.farClip);
    const Mat4 invView = glm::inverse(cam.view);
    const float tanHalf = std::tan(cam.fieldOfView * 0.5f * math::kDeg2Rad);
    Vec3 corners[8];
    Vec3 centre(0.0f);
    int k = 0;
    for (float z : {cam.nearClip, dist})
        for (float sx : {-1.0f, 1.0f})
            for (float sy : {-1.0f, 1.0f}) {
                // A parallel view is as wide at the near plane as at the far one.
                const float half = cam.orthographic ? cam.orthographicSize : tanHalf * z;
                Vec3 local(sx * half * cam.aspect, sy * half, -z);
                corners[k] = Vec3(invView * Vec4(local, 1.0f));
                centre += corners[k++];
            }
    centre /= 8.0f;
    float radius = 0.0f;
    for (const Vec3& c : corners) radius = std::max(radius, glm::length(c - centre));
    ShadowBox box;
    box.centre = centre;
    box.radius = std::ceil(radius * 16.0f) / 16.0f;
    box.direction = glm::normalize(lightDirection);
    return box;
}

/// Whether a bounding sphere can reach into the map: within its depth range along the light
/// and within the circle around its square across it (a little more than the square, which
/// is all the cheap test needs: it only drops what cannot be drawn).
inline bool ShadowBoxReaches(const ShadowBox& box, const Vec3& centre, float radius) {
    const Vec3 v = centre - box.eye();
    const float along = glm::dot(v, box.direction);
    if (along < -radius || along > box.depth() + radius) return false;
    const float across = glm::length(v - along * box.direction);
    return across <= box.radius * 1.4143f + radius;
}

}  // namespace eng::render::detail
