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

/// What an instance adds to its batch's material: the colours that would otherwise make every
/// material a batch of its own (linear, as the shader takes them).
struct InstanceStyle {
    Vec4 color{1.0f};        ///< rgb and alpha
    Vec4 surface{0.0f};      ///< emission rgb, smoothness
};

/// `DrawBatch::style` for batches whose instances each have their own style.
inline constexpr uint32_t kStylePerInstance = UINT32_MAX;

/// Instances of one mesh part drawn in the main pass: matrices [firstMatrix, firstMatrix +
/// count), and their styles at the same places or, for instances that all look alike (an
/// explicit instanced draw), the one at `style`. `material` gives the texture, its UV transform
/// and the unlit flag, which every instance of the batch shares.
struct DrawBatch {
    const Mesh* mesh = nullptr;
    int subMesh = 0;
    const Material* material = nullptr;
    uint32_t firstMatrix = 0;
    uint32_t count = 0;
    bool castShadows = true;
    bool receiveShadows = true;
    float sortDistance = 0.0f;  ///< transparent batches: distance to the camera
    uint32_t style = kStylePerInstance;
};

/// Instances of a run of indices drawn into the shadow map (the parts of a mesh that cast,
/// whatever their materials, in one call).
struct ShadowBatch {
    const Mesh* mesh = nullptr;
    uint32_t indexStart = 0;
    uint32_t indexCount = 0;
    uint32_t firstMatrix = 0;
    uint32_t count = 0;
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
    std::vector<InstanceStyle> styles;  ///< of the main pass's batches (see DrawBatch)
    std::vector<DrawBatch> opaque;
    std::vector<DrawBatch> transparent;  ///< back to front
    std::vector<ShadowBatch> shadow;     ///< casters inside the view and outside it
    std::vector<ParticleInstance> particles;     ///< system after system, back to front
    std::vector<ParticleBatch> particleBatches;  ///< back to front, one per system
    std::vector<LineVertex> lines;               ///< pairs, debug overlay
    std::vector<SolidSphere> spheres;            ///< debug overlay
    std::vector<Vertex3D> verts3D;
    std::vector<uint32_t> indices3D;
    std::vector<Batch2D> batches3D;
    std::vector<Vertex2D> verts2D;
    std::vector<uint32_t> indices2D;
    std::vector<Batch2D> batches2D;

    void Clear();
    /// Whether the shadow map is drawn this frame.
    bool DrawsShadows() const {
        return camera.valid && light.valid && light.shadows &&
               settings.shadowDistance > camera.nearClip && quality.maxShadowResolution > 0;
    }
};

/// The draw calls the GL device makes for `frame` (main pass, shadow map), counted without
/// one: what a headless run that gathers its frames reports. Mirrors GlDevice's passes.
void CountDrawCalls(const FrameData& frame, int& main, int& shadow);

}  // namespace eng::render::detail
