// Merged copies of meshes for renderers of several material slots.
#include "render/detail/MergedParts.h"

#include <algorithm>

namespace eng::render::detail {
namespace {

// A renderer whose colours changed this many times since it was first drawn keeps its parts
// apart: its colours then go with each instance and nothing has to be made again.
constexpr int kMaxRemakes = 3;

// Gives an empty slot a default look, so the looks array stays parallel to the material slots.
MaterialLook LookOrNone(const std::shared_ptr<Material>& m) {
    return m ? LookOf(*m) : MaterialLook{};
}

}  // namespace

// Tells whether the plan still fits, comparing no more than its watch level needs. Slots compares
// material addresses alone, Shading adds shading and transparency, and Looks compares the whole
// look because colours are baked into the vertices. A colour change therefore leaves a Shading
// plan standing but ends a Looks plan.
bool PartPlan::MadeFor(const Mesh& m, const std::vector<std::shared_ptr<Material>>& slots) const {
    if (sourceId != m.id() || sourceVersion != m.version() || materials.size() != slots.size())
        return false;
    for (size_t i = 0; i < slots.size(); ++i) {
        if (materials[i] != slots[i].get()) return false;
        if (watch == Watch::Slots || !slots[i]) continue;
        const MaterialLook now = LookOf(*slots[i]);
        if (watch == Watch::Looks
                ? !(now == looks[i])
                : !(now.shading == looks[i].shading) || now.transparent != looks[i].transparent)
            return false;
    }
    return true;
}

// Brings a plan up to date: it returns at once if nothing relevant changed, otherwise groups slots
// into parts, then uses the source mesh, a live copy with the same key, or a newly built copy.
// Afterwards plan.mesh is what to draw, and plan.slots[i] is the material slot for its sub-mesh i.
void PartMerger::Update(PartPlan& plan, const Mesh& mesh,
                        const std::vector<std::shared_ptr<Material>>& materials) {
    if (plan.MadeFor(mesh, materials)) return;
    // True when mesh and materials are the same as before, meaning the rebuild was caused by a
    // changed look. It has to be worked out before the plan's old values are overwritten below.
    bool sameSlots = plan.sourceId == mesh.id() && plan.sourceVersion == mesh.version() &&
                     plan.materials.size() == materials.size();
    for (size_t i = 0; sameSlots && i < materials.size(); ++i)
        sameSlots = plan.materials[i] == materials[i].get();
    // Only rebuilds of a plan with baked colours count, as the increment runs last in the
    // condition. The third one turns baking off for this very rebuild, and nothing here turns it
    // on again.
    if (sameSlots && std::find(plan.baked.begin(), plan.baked.end(), true) != plan.baked.end() &&
        ++plan.remakes >= kMaxRemakes)
        plan.bake = false;
    plan.sourceId = mesh.id();
    plan.sourceVersion = mesh.version();
    plan.materials.resize(materials.size());
    plan.looks.resize(materials.size());
    for (size_t i = 0; i < materials.size(); ++i) {
        plan.materials[i] = materials[i].get();
        plan.looks[i] = LookOrNone(materials[i]);
    }

    // Parts: a slot joins the part of an earlier slot with the same material, or (baking) of
    // one whose opaque material shades the same; parts in the order of their first slot.
    const int slots = std::min<int>(mesh.subMeshCount(), static_cast<int>(materials.size()));
    // A pattern entry is the slot's part number, or -1 for a slot without a material. Materials A,
    // B, A, none give 0, 1, 0, -1, or 0, 0, 0, -1 if A and B are opaque, shade the same and baking
    // is on.
    Entry key{mesh.id(), mesh.version(), std::vector<int>(slots, -1), {}, {}, {}};
    std::vector<int> first;    // first slot of each part
    std::vector<bool> shared;  // the part holds more than one material
    for (int i = 0; i < slots; ++i) {
        const Material* m = materials[i].get();
        if (!m) continue;
        const bool bakes = plan.bake && !m->transparent;
        // Comparing with the part's first material is enough, since every member is either that
        // material or shades like it. The search ends at the first match.
        for (size_t p = 0; p < first.size() && key.pattern[i] < 0; ++p) {
            const Material* other = materials[first[p]].get();
            if (other == m) {
                key.pattern[i] = static_cast<int>(p);
            } else if (bakes && !other->transparent && ShadingOf(*other) == ShadingOf(*m)) {
                key.pattern[i] = static_cast<int>(p);
                shared[p] = true;
            }
        }
        if (key.pattern[i] < 0) {
            key.pattern[i] = static_cast<int>(first.size());
            first.push_back(i);
            shared.push_back(false);
        }
    }
    const int drawn = static_cast<int>(
        std::count_if(key.pattern.begin(), key.pattern.end(), [](int p) { return p >= 0; }));
    // With a shared part any look change matters. Without one, a shading change could still let
    // two drawn slots join, so it is watched; with at most one drawn slot there is nothing to
    // join.
    plan.watch = std::find(shared.begin(), shared.end(), true) != shared.end()
                     ? PartPlan::Watch::Looks
                 : drawn > 1 ? PartPlan::Watch::Shading
                             : PartPlan::Watch::Slots;
    // Here plan.slots is the identity and includes slots without a material, unlike the merged
    // case where it lists the first slot of each part. plan.mesh points at the caller's mesh
    // without owning it.
    if (drawn == static_cast<int>(first.size())) {  // one slot per part: the mesh as it is
        plan.mesh = &mesh;
        plan.merged.reset();
        plan.slots.resize(static_cast<size_t>(slots));
        for (int i = 0; i < slots; ++i) plan.slots[i] = i;
        plan.baked.assign(static_cast<size_t>(slots), false);
        return;
    }
    plan.slots = first;
    plan.baked = shared;
    key.baked = shared;
    // Looks enter the key just for baked slots, so renderers that differ only in unbaked colours
    // can share one copy.
    key.looks.resize(static_cast<size_t>(slots));
    for (int i = 0; i < slots; ++i)
        if (key.pattern[i] >= 0 && shared[key.pattern[i]]) key.looks[i] = plan.looks[i];

    // Dropping expired entries first means a match below still has an owner and lock() gives a
    // mesh.
    entries_.erase(std::remove_if(entries_.begin(), entries_.end(),
                                  [](const Entry& e) { return e.merged.expired(); }),
                   entries_.end());
    for (const Entry& e : entries_)
        if (e == key) {
            plan.merged = e.merged.lock();
            plan.mesh = plan.merged.get();
            return;
        }
    // Each part's sub-meshes one after the other, their vertices copied per sub-mesh so that
    // each can carry its own material's colours.
    auto merged = std::make_shared<Mesh>();
    merged->name = mesh.name;
    // Positions are copied unchanged, so the source box still encloses them.
    merged->boundsMin = mesh.boundsMin;
    merged->boundsMax = mesh.boundsMax;
    // Source tints are used only when there is exactly one per vertex.
    const bool tinted = mesh.tints.size() == mesh.vertices.size() && !mesh.tints.empty();
    const bool anyBaked = std::find(shared.begin(), shared.end(), true) != shared.end();
    std::vector<uint32_t> remap;
    for (size_t p = 0; p < first.size(); ++p) {
        const uint32_t start = static_cast<uint32_t>(merged->indices.size());
        for (int i = 0; i < slots; ++i) {
            if (key.pattern[i] != static_cast<int>(p)) continue;
            const VertexTint tint = shared[p] ? TintOf(*materials[i]) : VertexTint{};
            const SubMesh sm = mesh.GetSubMesh(i);
            // The sum is taken in size_t so that start plus count cannot wrap at 32 bits.
            const size_t end =
                std::min<size_t>(size_t{sm.indexStart} + sm.indexCount, mesh.indices.size());
            remap.assign(mesh.vertices.size(), UINT32_MAX);
            for (size_t k = sm.indexStart; k < end; ++k) {
                const uint32_t v = mesh.indices[k];
                if (v >= mesh.vertices.size()) continue;
                // A vertex is copied on first use and reused within the sub-mesh: indices 0, 1, 2,
                // 0, 2, 3 copy four vertices, not six.
                if (remap[v] == UINT32_MAX) {
                    remap[v] = static_cast<uint32_t>(merged->vertices.size());
                    merged->vertices.push_back(mesh.vertices[v]);
                    // If any part is baked, vertices of unbaked parts get a tint too, because
                    // tints must stay one per vertex.
                    if (anyBaked || tinted) {
                        VertexTint t = tint;
                        if (tinted) {
                            t.color *= mesh.tints[v].color;
                            t.emission += mesh.tints[v].emission;
                        }
                        merged->tints.push_back(t);
                    }
                }
                merged->indices.push_back(remap[v]);
            }
        }
        merged->subMeshes.push_back({start, static_cast<uint32_t>(merged->indices.size()) - start});
    }
    key.merged = merged;
    // The entry does not keep the copy alive; the plans holding it do, and it goes with the last
    // of them.
    entries_.push_back(std::move(key));
    plan.merged = std::move(merged);
    plan.mesh = plan.merged.get();
}

// Counts live copies, since expired entries stay listed until the next merge clears them.
size_t PartMerger::copies() const {
    return static_cast<size_t>(std::count_if(entries_.begin(), entries_.end(),
                                             [](const Entry& e) { return !e.merged.expired(); }));
}

}  // namespace eng::render::detail
