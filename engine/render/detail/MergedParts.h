// Draw plans for mesh renderers of several material slots: the sub-meshes whose materials
// differ only in colour, emission and smoothness are drawn as one part of a merged copy of the
// mesh with those baked into its vertices, and sub-meshes that repeat a material as one part
// of it. A saw blade of twenty-two parts in five materials costs one draw call. Copies are made
// per mesh and material look, shared by every renderer that looks the same, and made again when
// a material's look changes; a renderer whose colours keep changing is drawn a part per
// material instead, so its frames do not remake meshes.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "render/Material.h"
#include "render/Mesh.h"
#include "render/detail/Batcher.h"

namespace eng::render::detail {

/// How one renderer draws: part i of `mesh` with the material in slot `slots[i]`, its colours
/// from that material or, where `baked[i]`, from the vertices.
struct PartPlan {
    const Mesh* mesh = nullptr;
    std::vector<int> slots;
    std::vector<bool> baked;
    // What the plan was made for; it is remade when any of it changes.
    uint64_t sourceId = 0;
    uint64_t sourceVersion = 0;
    std::vector<const Material*> materials;
    std::vector<MaterialLook> looks;
    std::shared_ptr<Mesh> merged;  // keeps the merged copy alive (null: `mesh` is the source)
    int remakes = 0;               // for a change of look while colours were baked in
    bool bake = true;
    // What a change of which remakes the plan: the colours of baked parts, how the materials
    // of several slots shade (they may come to shade alike), or for one slot nothing of it.
    enum class Watch { Slots, Shading, Looks } watch = Watch::Slots;

    bool MadeFor(const Mesh& m, const std::vector<std::shared_ptr<Material>>& slots) const;
};

class PartMerger {
  public:
    /// Remakes `plan` for this mesh and these material slots when they changed since it was
    /// made (comparisons only in the steady state: nothing allocates).
    void Update(PartPlan& plan, const Mesh& mesh,
                const std::vector<std::shared_ptr<Material>>& materials);
    /// Merged copies alive now.
    size_t copies() const;

  private:
    struct Entry {
        uint64_t sourceId, sourceVersion;
        std::vector<int> pattern;         // part of each slot, -1 for one not drawn
        std::vector<bool> baked;          // per part
        std::vector<MaterialLook> looks;  // per slot, of the baked parts (the rest default)
        std::weak_ptr<Mesh> merged;
        bool operator==(const Entry& o) const {
            return sourceId == o.sourceId && sourceVersion == o.sourceVersion &&
                   pattern == o.pattern && baked == o.baked && looks == o.looks;
        }
    };
    std::vector<Entry> entries_;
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
