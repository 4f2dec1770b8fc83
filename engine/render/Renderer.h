// Renderer: the engine subsystem that draws the main camera's view in the Render slot.
//
// It always exists as CPU state (settings, textures, queues, screen size), so camera math,
// texture ids and submissions work in every mode; with a display installed (render::Install)
// it also owns the window or offscreen context and draws through GL. Headless it draws nothing.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/Engine.h"
#include "render/Draw2D.h"
#include "render/AdaptiveQuality.h"
#include "render/Graphics.h"
#include "render/RenderSettings.h"
#include "render/Screen.h"
#include "render/detail/FrameData.h"

namespace eng::render {

struct DisplayConfig;
namespace detail {
class Batcher;
class PartMerger;
class TextureStore;
class Backend;
class DebugLines;
}  // namespace detail

class Renderer : public Subsystem {
  public:
    Renderer();
    ~Renderer() override;

    /// The current engine's renderer; a headless one is added when none exists (do not call
    /// from inside another subsystem's callback).
    static Renderer& Get();
    static Renderer* TryGet();

    RenderSettings settings;
    /// The scene's detail from the next frame on (the HUD is always drawn at full size).
    RenderQuality quality;
    /// Let the time between frames choose `quality`, against the paced frame rate (60 when none
    /// is set): the browser build turns it on, so phones with dense screens keep their frames.
    bool adaptiveQuality = false;
    const AdaptiveQuality& adaptive() const { return adaptive_; }

    ScreenSize screen() const { return screen_; }
    void SetScreenSize(int width, int height);
    /// True when frames are drawn through GL (windowed or offscreen).
    bool hasDevice() const;
    /// The GL version and renderer drawing the frames ("" headless).
    std::string deviceDescription() const;
    bool debugOverlay = false;
    /// Gathers the scene every frame even without a device (measuring the CPU half headless).
    bool gatherWithoutDevice = false;

    // Submission (valid until this frame's Render).
    void DrawMeshInstanced(const Mesh& mesh, int subMesh, const Material& material,
                           const Mat4* matrices, size_t count, bool castShadows,
                           bool receiveShadows);
    void Submit2D(const Vertex2D* verts, size_t n, const uint32_t* indices, size_t m,
                  TextureId tex);
    void Submit3D(const Vertex3D* verts, size_t n, const uint32_t* indices, size_t m, TextureId tex,
                  bool depthTest);
    OverlayPassId AddOverlayPass(std::function<void()> pass);
    void RemoveOverlayPass(OverlayPassId id);

    detail::TextureStore& textures() { return *textures_; }
    const FrameStats& stats() const { return stats_; }

    /// Gathers the scene into frameData() without drawing (the CPU half of a frame).
    void BuildFrame();
    const detail::FrameData& frameData() const { return frame_; }

    void Render() override;
    /// Draws again without a new frame (a paused game under a tool's overlay): overlay passes
    /// run anew and the last frame's instanced draws are drawn again.
    void Redraw();

    // Display (see render/Display.h).
    bool Open(const DisplayConfig& config);
    bool PumpEvents();
    bool SaveScreenshot(const std::string& path);
    /// The last drawn frame as RGBA8 rows, top row first. False without a device.
    bool ReadFrame(std::vector<uint8_t>& rgba, int& width, int& height);

  private:
    void RunOverlayPasses();
    void GatherScene();
    void GatherDebug();
    void ClearQueues();

    ScreenSize screen_;
    std::unique_ptr<detail::TextureStore> textures_;
    std::unique_ptr<detail::Backend> backend_;
    std::unique_ptr<detail::DebugLines> debugLines_;
    detail::FrameData frame_;
    // Explicit instanced draws of this frame, kept apart from the gathered scene.
    std::vector<detail::DrawBatch> queued_;
    std::vector<Mat4> queuedMatrices_;
    // The last frame's, for Redraw (swapped with the above, so no frame allocates for them).
    std::vector<detail::DrawBatch> lastQueued_;
    std::vector<Mat4> lastQueuedMatrices_;
    struct Pass {
        OverlayPassId id;
        std::function<void()> fn;
    };
    std::vector<Pass> passes_;
    std::vector<OverlayPassId> passIds_;
    OverlayPassId nextPassId_ = 1;
    std::unique_ptr<detail::Batcher> batcher_;
    std::unique_ptr<detail::PartMerger> merger_;
    FrameStats stats_;
    double lastFrameTime_ = 0.0;
    AdaptiveQuality adaptive_;
};

}  // namespace eng::render
