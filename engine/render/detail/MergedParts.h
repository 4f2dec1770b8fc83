// Draw plans for mesh renderers whose material slots repeat a material: the sub-meshes that
// share one are drawn as one part of a merged copy of the mesh, so a saw blade of twenty-two
// parts in five materials costs five draw calls, not twenty-two. Copies are made once per mesh
// and slot pattern and shared by every renderer with that pattern.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "render/Material.h"
#include "render/Mesh.h"

namespace eng::render::detail {

/// How one renderer draws: part i of `mesh` with the material in slot `slots[i]`.
struct PartPlan {
    const Mesh* mesh = nullptr;
    std::vector<int> slots;
    // What the plan was made for; a renderer's plan is remade when any of it changes.
    uint64_t sourceId = 0;
    uint64_t sourceVersion = 0;
    std::vector<const Material*> materials;
    std::shared_ptr<Mesh> merged;  // keeps the merged copy alive (null: `mesh` is `source`)

    bool MadeFor(const Mesh& m, const std::vector<std::shared_ptr<Material>>& slots) const;
};

class PartMerger {
  public:
    /// Remakes `plan` for this mesh and these material slots when they changed since it was
    /// made (a pointer and version comparison in the steady state: nothing allocates).
    void Update(PartPlan& plan, const Mesh& mesh,
                const std::vector<std::shared_ptr<Material>>& materials);
    /// Merged copies alive now (for tests).
    size_t copies() const;

  private:
    struct Entry {
        uint64_t sourceId, sourceVersion;
        std::vector<int> pattern;  // group of each slot, -1 for an empty one
        std::weak_ptr<Mesh> merged;
    };
    std::vector<Entry> entries_;
    std::vector<int> pattern_;
};

/// The index runs of `mesh` that `plan` draws opaque (to be drawn into the shadow map in one
/// call each): consecutive parts whose index ranges touch are one run. Calls `f(start, count)`.
template <class F>
void ForEachOpaqueRun(const PartPlan& plan, const Mesh& mesh,
                      const std::vector<std::shared_ptr<Material>>& materials, F&& f) {
    uint32_t start = 0, count = 0;
    for (size_t i = 0; i < plan.slots.size(); ++i) {
        const Material* m = materials[plan.slots[i]].get();
        if (!m || m->transparent) continue;
        const SubMesh sm = mesh.GetSubMesh(static_cast<int>(i));
        if (sm.indexCount == 0) continue;
        if (count > 0 && sm.indexStart == start + count) {
            count += sm.indexCount;
            continue;
        }
        if (count > 0) f(start, count);
        start = sm.indexStart;
        count = sm.indexCount;
    }
    if (count > 0) f(start, count);
}

}  // namespace eng::render::detail
