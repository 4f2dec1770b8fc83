// StaticBatch: what lies below its object and never moves, drawn in a few calls instead of one
// per mesh part and material. Put it on the root of a level's scenery.
//
// The mesh renderers below it (active, enabled, every material opaque) are merged into one mesh
// per shading state and shadow flags, in world space, with their materials' colours baked into
// the vertices. The instances prop drawers hand it (Offer) stay instances: each drawer's mesh is
// merged with its materials once and drawn at all its placements in one call.
//
// The batch is made at the first drawn frame. What changes after that leaves it and is drawn on
// its own again: a renderer that moves or changes its mesh or a material, an offer whose mesh
// or materials change (its placements may change freely). The batch is then made again without
// it; an object switched off or destroyed is left out the same way, and one switched on again
// merged again. Moving the batch's own object remakes it. Renderers added below later are drawn
// on their own; a batch below another holds what lies below it. Headless runs make nothing.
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

    /// Hands the batch instances of a mesh whose look never changes: sub-mesh i of `mesh` with
    /// materials[i] at every matrix (object to world). True when the batch draws them from this
    /// frame on and the caller must not; false when the caller draws them itself: the mesh or a
    /// material changed since they were first offered, a material is transparent, or the batch
    /// is switched off. Call it every frame the caller would draw; an owner switched off or
    /// destroyed is left out. Instances are copied.
    bool Offer(const Component& owner, const std::shared_ptr<Mesh>& mesh,
               std::span<const std::shared_ptr<Material>> materials, const Mat4* matrices,
               size_t count, bool castShadows, bool receiveShadows = true);

    /// Merged meshes of the batch as last made (none before the first drawn frame): those of
    /// the renderers, then one per offer (or more where its materials shade apart).
    size_t mergedMeshes() const { return merged_.size(); }
    /// Renderers and offers drawn by the batch as last made.
    size_t renderers() const;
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
        bool drawn;  // false: switched off when the batch was made, watched for switching on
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
    /// flag; its colours are in the vertices. Drawn at each of `instances` (object to world).
    struct Merged {
        std::shared_ptr<Mesh> mesh;
        std::shared_ptr<Material> material;
        bool cast, receive;
        int offer;                           // index in offered_, -1: the renderers' (world space)
        const std::vector<Mat4>* instances;  // valid until the next Prepare or Offer
    };

    /// Checks what the batch holds against the scene and remakes it when something changed.
    const std::vector<Merged>& Prepare();
    void Build();
    void Release();

    std::vector<Member> members_;
    std::vector<Offered> offered_;
    std::vector<Ref<MeshRenderer>> left_;  // renderers that changed: drawn on their own
    std::vector<Merged> merged_;
    const std::vector<Mat4> identity_{Mat4(1.0f)};
    Mat4 rootWorld_{0.0f};
    bool built_ = false;
    bool dirty_ = true;
    int builds_ = 0;
};

}  // namespace eng
