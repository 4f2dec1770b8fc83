// StaticBatch: what lies below its object and never moves, drawn as a few merged meshes (one per
// shading state, shadow flags and cell, the materials' colours baked into the vertices) instead
// of one draw call per mesh part and material. Put it on the root of a level's scenery.
//
// The batch is made at the first drawn frame from the mesh renderers below it (active, enabled,
// every material opaque) and from the instances prop drawers hand it (Offer). What changes after
// that leaves the batch and is drawn on its own again: a renderer that moves, changes its mesh
// or a material, an offer whose placements change. The batch is then made again without it; an
// object switched off or destroyed is left out the same way. Moving the batch's own object moves
// everything below and remakes the batch. Renderers added below later are drawn on their own.
// Headless runs make nothing.
#pragma once

#include <memory>
#include <span>
#include <vector>

#include "core/Component.h"
#include "core/Handle.h"
#include "core/Math.h"
#include "render/Material.h"
#include "render/Mesh.h"
#include "render/detail/Batcher.h"

namespace eng {
class MeshRenderer;
namespace render {
class Renderer;
}

class StaticBatch : public Component {
  public:
    StaticBatch();
    StaticBatch(const StaticBatch& other);
    ~StaticBatch() override;

    /// Side of the square cells (world x and y, world units) whose contents are merged apart,
    /// so that what lies outside the view is culled a cell at a time; 0: one cell for all.
    float cellSize = 0.0f;

    /// Hands the batch instances that never move: sub-mesh i of `mesh` with materials[i] at
    /// every matrix (object to world). True when the batch draws them this frame and the caller
    /// must not; false when the caller draws them itself: they changed since they were first
    /// offered, a material is transparent, or the batch is switched off. Call every frame the
    /// instances are to be seen; an owner switched off or destroyed is left out.
    bool Offer(const Component& owner, const std::shared_ptr<Mesh>& mesh,
               std::span<const std::shared_ptr<Material>> materials, const Mat4* matrices,
               size_t count, bool castShadows, bool receiveShadows = true);

    /// Merged meshes of the batch as last made (none before the first drawn frame).
    size_t mergedMeshes() const { return merged_.size(); }
    /// Renderers and offers drawn by the batch as last made.
    size_t renderers() const { return members_.size(); }
    size_t offers() const;
    /// Times the batch was made (the first time included).
    int builds() const { return builds_; }

    void OnDisable() override;
    void OnDestroy() override;

  private:
    friend class render::Renderer;
    struct Member {
        Ref<MeshRenderer> renderer;
        Mat4 world;
        const Mesh* mesh;
        uint64_t meshId, meshVersion;
        std::vector<const Material*> slots;
        std::vector<render::detail::MaterialLook> looks;  // a change takes the renderer out
    };
    struct Offered {
        Ref<Component> owner;
        std::shared_ptr<Mesh> mesh;
        uint64_t meshVersion;
        std::vector<std::shared_ptr<Material>> materials;
        std::vector<render::detail::MaterialLook> looks;
        std::vector<Mat4> matrices;
        bool cast, receive;
        bool left = false;  // changed since first offered: the owner draws it
    };
    /// One merged mesh: all of it shares `material`'s texture, its UV transform and the unlit
    /// flag; its colours are in the vertices.
    struct Merged {
        std::shared_ptr<Mesh> mesh;
        std::shared_ptr<Material> material;
        bool cast, receive;
    };

    /// Checks what the batch holds against the scene and remakes it when something changed.
    const std::vector<Merged>& Prepare();
    void Build();
    void Release();

    std::vector<Member> members_;
    std::vector<Offered> offered_;
    std::vector<Ref<MeshRenderer>> left_;  // renderers that changed: drawn on their own
    std::vector<Merged> merged_;
    Mat4 rootWorld_{0.0f};
    bool built_ = false;
    bool dirty_ = true;
    int builds_ = 0;
};

}  // namespace eng
