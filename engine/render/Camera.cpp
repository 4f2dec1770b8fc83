// Camera math: view and projection matrices, viewport and screen conversions, rays.
#include "render/Camera.h"

#include <glm/gtc/matrix_transform.hpp>

#include "core/Engine.h"
#include "core/GameObject.h"
#include "core/Transform.h"
#include "render/Screen.h"

namespace eng {

namespace {
// Made before main with room for any likely number of cameras: asking for the main camera in
// the middle of play allocates nothing.
std::vector<Camera*> gCameras = [] {
    std::vector<Camera*> v;
    v.reserve(32);
    return v;
}();
}  // namespace

Camera* Camera::main() {
    // Without a running engine there is no main camera, so callers must expect nullptr.
    Engine* engine = Engine::TryCurrent();
    if (!engine) return nullptr;
    std::vector<Camera*>& found = gCameras;
    engine->FindObjectsOfType(found);
    for (Camera* c : found)
        if (c->gameObject().CompareTag("MainCamera")) return c;
    return nullptr;
}

Vec2 Camera::ScreenPixels() const {
    render::ScreenSize s = render::Screen();
    return Vec2(static_cast<float>(s.width), static_cast<float>(s.height));
}

int Camera::pixelWidth() const {
    return render::Screen().width;
}
int Camera::pixelHeight() const {
    return render::Screen().height;
}

float Camera::aspect() const {
    Vec2 px = ScreenPixels();
    // A screen without height counts as square, which avoids a division by zero.
    return px.y > 0 ? px.x / px.y : 1.0f;
}

Mat4 Camera::worldToCameraMatrix() const {
    const Transform& t = transform();
    // Position and rotation alone: the object's scale must not stretch the view.
    Mat4 pose = glm::translate(Mat4(1.0f), t.position()) * glm::mat4_cast(t.rotation());
    // Our frame looks along +z; GL view space looks along -z.
    return glm::scale(Mat4(1.0f), Vec3(1, 1, -1)) * glm::inverse(pose);
}

Mat4 Camera::projectionMatrix(float aspectRatio) const {
    if (orthographic) {
        // With size 5 and aspect 0.5 the view spans -2.5 to 2.5 across and -5 to 5 upward.
        const float h = orthographicSize, w = orthographicSize * aspectRatio;
        return glm::ortho(-w, w, -h, h, nearClipPlane, farClipPlane);
    }
    return glm::perspective(fieldOfView * math::kDeg2Rad, aspectRatio, nearClipPlane, farClipPlane);
}

Vec3 Camera::WorldToViewportPoint(const Vec3& world) const {
    return WorldToViewportPoint(world, ScreenPixels());
}

// The result holds copies, so it goes stale when the camera moves or its lens changes; make a new
// one then.
Camera::ViewportMapping Camera::WorldToViewportMapping(Vec2 px) const {
    const float a = px.y > 0 ? px.x / px.y : 1.0f;
    const Transform& t = transform();
    return {projectionMatrix(a) * worldToCameraMatrix(), t.position(), t.forward()};
}

Vec3 Camera::ViewportMapping::operator()(const Vec3& world) const {
    const Vec4 clip = worldToClip * Vec4(world, 1.0f);
    // Measured in world units rather than taken from clip z. It is negative behind the camera,
    // where the perspective division mirrors x and y, so check its sign before using the point.
    const float depth = glm::dot(world - position, forward);
    // A point level with the eye of a perspective camera has no projection; it is given the centre
    // of the view.
    if (clip.w == 0.0f) return Vec3(0.5f, 0.5f, depth);
    return Vec3(clip.x / clip.w * 0.5f + 0.5f, clip.y / clip.w * 0.5f + 0.5f, depth);
}

Vec3 Camera::WorldToViewportPoint(const Vec3& world, Vec2 px) const {
    return WorldToViewportMapping(px)(world);
}

Vec3 Camera::WorldToScreenPoint(const Vec3& world) const {
    return WorldToScreenPoint(world, ScreenPixels());
}

Vec3 Camera::WorldToScreenPoint(const Vec3& world, Vec2 px) const {
    Vec3 v = WorldToViewportPoint(world, px);
    return Vec3(v.x * px.x, v.y * px.y, v.z);
}

Vec3 Camera::ViewportToWorldPoint(const Vec3& viewport) const {
    return ViewportToWorldPoint(viewport, ScreenPixels());
}

Vec3 Camera::ViewportToWorldPoint(const Vec3& v, Vec2 px) const {
    const float a = px.y > 0 ? px.x / px.y : 1.0f;
    // Half the view's height at distance z: constant in a parallel view.
    const float halfHeight =
        orthographic ? orthographicSize : std::tan(fieldOfView * 0.5f * math::kDeg2Rad) * v.z;
    const Transform& t = transform();
    const Quat r = t.rotation();
    // Viewport 0..1 becomes -1..1, then is scaled to the view's half extents. With a 60 degree
    // field of view and z = 10 the half height is about 5.77, so y = 0.75 lies about 2.89 above
    // the axis.
    Vec3 local((2.0f * v.x - 1.0f) * halfHeight * a, (2.0f * v.y - 1.0f) * halfHeight, v.z);
    return t.position() + r * local;
}

Vec3 Camera::ScreenToWorldPoint(const Vec3& screen) const {
    return ScreenToWorldPoint(screen, ScreenPixels());
}

Vec3 Camera::ScreenToWorldPoint(const Vec3& s, Vec2 px) const {
    // An axis without pixels maps to the middle of the view instead of dividing by zero.
    return ViewportToWorldPoint(
        Vec3(px.x > 0 ? s.x / px.x : 0.5f, px.y > 0 ? s.y / px.y : 0.5f, s.z), px);
}

Ray Camera::ViewportPointToRay(const Vec3& viewport) const {
    return ViewportPointToRay(viewport, ScreenPixels());
}

Ray Camera::ViewportPointToRay(const Vec3& v, Vec2 px) const {
    // The caller's z is replaced by the near plane's distance, so the ray starts where drawing
    // starts.
    Vec3 onNear = ViewportToWorldPoint(Vec3(v.x, v.y, nearClipPlane), px);
    if (orthographic) return Ray{onNear, transform().forward()};
    // Perspective rays fan out from the eye. With a near plane at 0 the start coincides with the
    // eye and the difference has no direction, hence the fallback to forward.
    Vec3 dir = onNear - transform().position();
    float len = glm::length(dir);
    return Ray{onNear, len > 0 ? dir / len : transform().forward()};
}

Ray Camera::ScreenPointToRay(const Vec3& screen) const {
    return ScreenPointToRay(screen, ScreenPixels());
}

Ray Camera::ScreenPointToRay(const Vec3& s, Vec2 px) const {
    return ViewportPointToRay(
        Vec3(px.x > 0 ? s.x / px.x : 0.5f, px.y > 0 ? s.y / px.y : 0.5f, 0.0f), px);
}

}  // namespace eng
