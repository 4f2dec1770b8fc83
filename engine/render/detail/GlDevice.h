// The GL side of the renderer: programs, buffers, framebuffers and the passes of a frame.
// Needs a current GL 3.3 core or GLES 3.0 context.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "render/Graphics.h"
#include "render/Screen.h"
#include "render/detail/FrameData.h"
#include "render/detail/TextureStore.h"

namespace eng::render::detail {

class ProgramCache;

class GlDevice {
  public:
    GlDevice();
    ~GlDevice();
    GlDevice(const GlDevice&) = delete;
    GlDevice& operator=(const GlDevice&) = delete;

    /// `samples`: the most multisampling frames may ask for (RenderQuality::samples);
    /// `programCache`: the folder that keeps linked programs between runs ("" for none).
    bool Init(bool gles, int samples, const std::string& programCache, std::string& error);
    /// Draws the frame into the device's own framebuffer: the scene at the frame's quality
    /// (scaled down, it is then stretched to the screen), the 2D passes at the screen's size.
    void Draw(const FrameData& frame, const TextureStore& textures, ScreenSize screen,
              FrameStats& stats);
    /// Copies the last frame to the window's framebuffer of the given drawable size.
    void Present(int drawableWidth, int drawableHeight);
    /// The last frame as RGBA8 rows, top row first.
    bool Read(std::vector<uint8_t>& rgba, int& w, int& h);
    bool gles() const { return gles_; }
    /// "<GL version> / <renderer>" of the context.
    const std::string& description() const { return description_; }

  private:
    struct Program {
        uint32_t id = 0;
        std::unordered_map<std::string, int> uniforms;
        int U(const char* name);
    };
    struct GpuMesh {
        uint32_t vao = 0, vbo = 0, ebo = 0;
        uint32_t tints = 0;  // per-vertex tints, when the mesh has them
        uint64_t version = 0;
    };
    struct GpuTexture {
        uint32_t id = 0;
        uint64_t version = 0;
        bool mipmapped = false;
    };

    bool Build(Program& p, const char* vs, const char* fs, std::string& error);
    void EnsureTargets(int w, int h, bool depthTexture, int samples);
    void EnsureOutput(int w, int h);
    void DestroyTargets();
    GpuMesh& MeshFor(const Mesh& mesh);
    void SyncTextures(const TextureStore& store);
    void ReleaseTexture(GpuTexture& g);
    uint32_t TextureFor(TextureId id, const TextureStore& store) const;
    /// The texture with its mip levels, made now if it has none (materials sample them).
    uint32_t MipmappedTexture(TextureId id, const TextureStore& store);
    void MakeMips(GpuTexture& g, const TextureData& pixels);
    static bool Filtered(TextureId id, const TextureStore& store);
    /// Instance attributes from `firstMatrix`; styles from there too, or all from `style`.
    void BindInstances(uint32_t firstMatrix, uint32_t style);
    void ShadowPass(const FrameData& frame, FrameStats& stats, Mat4& lightViewProj,
                    float& texelWorld);
    void ScenePass(const FrameData& frame, const TextureStore& store, const Mat4& lightViewProj,
                   float texelWorld, FrameStats& stats);
    void DrawBatches(const std::vector<DrawBatch>& batches, const FrameData& frame,
                     const TextureStore& store, FrameStats& stats);
    void OverlayPasses(const FrameData& frame, const TextureStore& store, ScreenSize screen,
                       FrameStats& stats);

    bool gles_ = false;
    std::string description_;
    std::unique_ptr<ProgramCache> programs_;
    int maxSamples_ = 4;
    int samples_ = 0;  ///< of the current targets
    Program lit_, shadow_, sky_, particle_, line_, sprite_;
    std::unordered_map<uint64_t, GpuMesh> meshes_;
    std::vector<GpuTexture> textures_;
    std::unordered_map<uint32_t, int> textureUsers_;  // GL texture: entries drawing with it
    std::vector<uint8_t> mipScratch_[2];
    uint32_t instanceBuffer_ = 0;  // this frame's instance matrices
    uint32_t styleBuffer_ = 0;     // and their colours (InstanceStyle)
    uint32_t emptyVao_ = 0;
    uint32_t particleVao_ = 0, particleQuad_ = 0, particleBuffer_ = 0;
    uint32_t lineVao_ = 0, lineBuffer_ = 0;
    uint32_t vao2D_ = 0, vbo2D_ = 0, ebo2D_ = 0;
    uint32_t vao3D_ = 0, vbo3D_ = 0, ebo3D_ = 0;
    uint32_t samplerClamp_[2] = {0, 0};   // nearest, linear
    uint32_t samplerRepeat_[2] = {0, 0};  // nearest, linear (mipmapped)
    uint32_t samplerShadow_ = 0;
    // Targets: multisampled scene, resolved copy (read back and presented when the scene is
    // drawn at the screen's size), the screen-sized output a scaled scene is stretched into
    // under the 2D passes, shadow map.
    uint32_t msFbo_ = 0, msColor_ = 0, msDepth_ = 0;
    uint32_t resolveFbo_ = 0, resolveColor_ = 0, resolveDepth_ = 0;
    uint32_t outFbo_ = 0, outColor_ = 0;
    uint32_t shadowFbo_ = 0, shadowMap_ = 0;
    int shadowSize_ = 0;
    int width_ = 0, height_ = 0;     ///< the scene's targets
    int outWidth_ = 0, outHeight_ = 0;
    bool scaled_ = false;            ///< the last frame went through the output target
    bool targetsHaveDepthTexture_ = false;
    bool hasFrame_ = false;
    std::shared_ptr<Mesh> sphere_;
};

}  // namespace eng::render::detail
