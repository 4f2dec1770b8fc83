// Drawing without components: instanced meshes queued for this frame's render.
#pragma once

#include <cstddef>

#include "core/Math.h"
#include "render/Material.h"
#include "render/Mesh.h"

namespace eng::render {

/// Draws sub-mesh `subMesh` of `mesh` with `material` at every matrix (object to world), in one
/// draw call per pass, this frame. Matrices are copied; mesh and material must live until the
/// frame is drawn. There is no instance limit.
void DrawMeshInstanced(const Mesh& mesh, int subMesh, const Material& material,
                       const Mat4* matrices, size_t count, bool castShadows = true,
                       bool receiveShadows = true);
inline void DrawMesh(const Mesh& mesh, int subMesh, const Material& material, const Mat4& matrix,
                     bool castShadows = true) {
    DrawMeshInstanced(mesh, subMesh, material, &matrix, 1, castShadows);
}

/// Whether this frame will be drawn (a device, or the renderer asked to gather without one).
/// Headless runs draw nothing: queuing draws there is wasted work, so per-frame drawing code can
/// skip building what it would queue.
bool FramesAreDrawn();

/// What the last drawn frame cost.
struct FrameStats {
    /// Main-pass draw calls (scene, overlay and 2D). Without a device, when the renderer gathers
    /// its frames anyway (Renderer::gatherWithoutDevice), the calls a device would make.
    int drawCalls = 0;
    int shadowDrawCalls = 0;  ///< shadow-map draw calls (the same)
    int instances = 0;        ///< mesh instances in the main pass
    int batches = 0;          ///< scene batches built (also counted headless)
    double cpuMs = 0.0;       ///< CPU time of building and submitting the frame
    double frameMs = 0.0;     ///< time between the last two frames
};
const FrameStats& LastFrameStats();

/// The debug overlay (F3): debug drawing of components, frame time and draw calls.
void SetDebugOverlay(bool on);
bool DebugOverlay();

}  // namespace eng::render
