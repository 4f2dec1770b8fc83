// Camera: a perspective or orthographic view of the scene. The main camera is the enabled camera on an active
// object tagged "MainCamera". All camera math works without a GL context, for the screen size of
// render::Screen() or for an explicit viewport size.
//
// Spaces: viewport (0,0) bottom-left to (1,1) top-right; screen in pixels, origin bottom-left,
// y up; z of a viewport or screen point is the distance in world units along the camera's forward.
#pragma once

#include <cstdint>

#include "core/Component.h"
#include "core/Math.h"
#include "render/Ray.h"

namespace eng {

enum class CameraClearFlags {
    Skybox,      ///< the vertical sky gradient
    SolidColor,  ///< backgroundColor
};

/// Bits of Camera::depthTextureMode.
enum DepthTextureMode : uint32_t {
    kDepthTextureNone = 0,
    kDepthTextureDepth = 1,
    kDepthTextureDepthNormals = 2,
};

class Camera : public Component {
  public:
    /// Vertical field of view, degrees (perspective only).
    float fieldOfView = 60.0f;
    /// Parallel projection: sizes do not shrink with distance (maps, side views).
    bool orthographic = false;
    /// Half the height of the view, world units (orthographic only); the width follows the
    /// screen's aspect.
    float orthographicSize = 5.0f;
    /// Distances in world units along the view direction.
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000.0f;
    CameraClearFlags clearFlags = CameraClearFlags::Skybox;
    Color backgroundColor{0.19f, 0.30f, 0.47f, 1.0f};
    /// The sky gradient: top of the view, the horizon, and below the horizon.
    Color skyTopColor{0.32f, 0.55f, 0.86f, 1.0f};
    Color skyHorizonColor{0.80f, 0.88f, 0.95f, 1.0f};
    Color skyBottomColor{0.62f, 0.66f, 0.70f, 1.0f};
    /// Textures rendered alongside the image (DepthTextureMode bits); with the depth bit set the
    /// scene depth is kept in a texture after the opaque pass.
    uint32_t depthTextureMode = kDepthTextureNone;

    /// The enabled camera on an active object tagged "MainCamera" (the first in creation
    /// order), or nullptr.
    static Camera* main();

    /// Pixel size of the screen the camera draws to (render::Screen()).
    int pixelWidth() const;
    int pixelHeight() const;
    float aspect() const;

    /// World to view space (right-handed GL view space: the camera looks down -z).
    Mat4 worldToCameraMatrix() const;
    /// View to GL clip space for the given aspect (width / height).
    Mat4 projectionMatrix(float aspect) const;

    /// WorldToViewportPoint for many points of one frame: the matrices made once.
    struct ViewportMapping {
        Mat4 worldToClip;
        Vec3 position, forward;
        Vec3 operator()(const Vec3& world) const;
    };
    ViewportMapping WorldToViewportMapping(Vec2 viewportPixels) const;

    Vec3 WorldToViewportPoint(const Vec3& world) const;
    Vec3 WorldToViewportPoint(const Vec3& world, Vec2 viewportPixels) const;
    Vec3 WorldToScreenPoint(const Vec3& world) const;
    Vec3 WorldToScreenPoint(const Vec3& world, Vec2 viewportPixels) const;
    /// The world point at viewport (x, y) and distance z along the forward axis.
    Vec3 ViewportToWorldPoint(const Vec3& viewport) const;
    Vec3 ViewportToWorldPoint(const Vec3& viewport, Vec2 viewportPixels) const;
    Vec3 ScreenToWorldPoint(const Vec3& screen) const;
    Vec3 ScreenToWorldPoint(const Vec3& screen, Vec2 viewportPixels) const;
    /// A ray from the near plane through the viewport point (z ignored); orthographic rays all
    /// run along the forward axis.
    Ray ViewportPointToRay(const Vec3& viewport) const;
    Ray ViewportPointToRay(const Vec3& viewport, Vec2 viewportPixels) const;
    /// A ray from the near plane through the screen pixel (z ignored).
    Ray ScreenPointToRay(const Vec3& screen) const;
    Ray ScreenPointToRay(const Vec3& screen, Vec2 viewportPixels) const;

  private:
    Vec2 ScreenPixels() const;
};

}  // namespace eng
