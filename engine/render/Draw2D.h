// Immediate submission of screen-space and world-space textured triangles (UI, world texts).
//
// Every frame the renderer (in its Render slot, after LateUpdate and the camera brain) first
// calls the overlay passes in registration order, then draws the 3D scene, then the Submit3D
// batches, then the Submit2D batches in submission order, alpha blended; then both queues are
// cleared. Headless runs call the passes and clear the queues without drawing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

#include "core/Math.h"
#include "render/Texture.h"

namespace eng::render {

struct Vertex2D {
    Vec2 position;  ///< pixels, origin bottom-left, y up
    Vec2 uv;        ///< texture coordinates, (0, 0) = first pixel row given to CreateTexture
    Color color;    ///< straight alpha, multiplied with the texture
};

struct Vertex3D {
    Vec3 position;  ///< world space
    Vec2 uv;
    Color color;  ///< straight alpha
};

/// Queues triangles for this frame's screen-space pass; the data is copied.
void Submit2D(const Vertex2D* verts, size_t n, const uint32_t* indices, size_t m, TextureId tex);
/// Queues world-space triangles drawn after the scene; depthTest: hidden behind scene geometry.
void Submit3D(const Vertex3D* verts, size_t n, const uint32_t* indices, size_t m, TextureId tex,
              bool depthTest);

using OverlayPassId = int;
/// Registers a callback run every frame just before drawing (submit from there). Passes belong
/// to the current engine's renderer.
OverlayPassId AddOverlayPass(std::function<void()> pass);
void RemoveOverlayPass(OverlayPassId id);

}  // namespace eng::render
