// What one frame draws, gathered on the CPU and handed to the GL device (no GL types here).
#pragma once

#include <cstdint>
#include <vector>

#include "core/Math.h"
#include "render/Camera.h"
#include "render/Draw2D.h"
#include "render/Material.h"
#include "render/Mesh.h"
#include "render/RenderQuality.h"
#include "render/RenderSettings.h"

namespace eng::render::detail {

/// Instances of one mesh part with one material; matrices [firstMatrix, firstMatrix + count).
struct DrawBatch {
    const Mesh* mesh = nullptr;
    int subMesh = 0;
    const Material* material = nullptr;
    uint32_t firstMatrix = 0;
    uint32_t count = 0;
    bool castShadows = true;
    bool receiveShadows = true;
    float sortDistance = 0.0f;  ///< transparent batches: distance to the camera
    bool visible = true;        ///< false: outside the view, drawn into the shadow map only
    /// The main pass draws the first `shown` instances (all by default); the shadow pass draws
    /// all `count`, the rest being casters outside the view.
    uint32_t shown = UINT32_MAX;
};

struct ParticleInstance {
    Vec4 positionSize;  ///< world position, quad edge length
    Color color;        ///< as authored, straight alpha
};

struct ParticleBatch {
    uint32_t first = 0;
    uint32_t count = 0;
    float sortDistance = 0.0f;
};

struct LineVertex {
    Vec3 position;
    Color color;
};

struct SolidSphere {
    Vec3 center;
    float radius;
    Color color;
};

struct Batch2D {
    TextureId texture = kWhiteTexture;
    uint32_t firstIndex = 0;
    uint32_t indexCount = 0;
    bool depthTest = false;  ///< 3D batches only
};

struct CameraView {
    bool valid = false;
    Mat4 view{1.0f}, projection{1.0f};
    Vec3 position{0.0f}, forward{0.0f, 0.0f, 1.0f};
    float fieldOfView = 60.0f, nearClip = 0.3f, farClip = 1000.0f, aspect = 1.0f;
    bool orthographic = false;
    float orthographicSize = 5.0f;  ///< half the view's height (orthographic only)
    CameraClearFlags clearFlags = CameraClearFlags::Skybox;
    Color backgroundColor{0.0f}, skyTop{0.0f}, skyHorizon{0.0f}, skyBottom{0.0f};
    bool depthTexture = false;
};

struct LightView {
    bool valid = false;
    Vec3 direction{0.0f, -1.0f, 0.0f};  ///< the way the light travels
    Color color{1.0f};
    float intensity = 1.0f;
    bool shadows = false;
    float shadowStrength = 0.75f;
    float shadowBias = 1.5f;
};

struct FrameData {
    CameraView camera;
    LightView light;
    RenderSettings settings;
    RenderQuality quality;
    std::vector<Mat4> matrices;
    std::vector<DrawBatch> opaque;
    std::vector<DrawBatch> transparent;  ///< back to front
    std::vector<ParticleInstance> particles;
    std::vector<ParticleBatch> particleBatches;  ///< back to front
    std::vector<LineVertex> lines;               ///< pairs, debug overlay
    std::vector<SolidSphere> spheres;            ///< debug overlay
    std::vector<Vertex3D> verts3D;
    std::vector<uint32_t> indices3D;
    std::vector<Batch2D> batches3D;
    std::vector<Vertex2D> verts2D;
    std::vector<uint32_t> indices2D;
    std::vector<Batch2D> batches2D;

    void Clear();
};

}  // namespace eng::render::detail
