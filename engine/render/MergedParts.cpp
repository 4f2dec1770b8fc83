// Merged copies of meshes for renderers that repeat a material across sub-meshes.
#include "render/detail/MergedParts.h"

#include <algorithm>

namespace eng::render::detail {

bool PartPlan::MadeFor(const Mesh& m, const std::vector<std::shared_ptr<Material>>& slots) const {
    if (sourceId != m.id() || sourceVersion != m.version() || materials.size() != slots.size())
        return false;
    for (size_t i = 0; i < slots.size(); ++i)
        if (materials[i] != slots[i].get()) return false;
    return true;
}

void PartMerger::Update(PartPlan& plan, const Mesh& mesh,
                        const std::vector<std::shared_ptr<Material>>& materials) {
    if (plan.MadeFor(mesh, materials)) return;
    plan.sourceId = mesh.id();
    plan.sourceVersion = mesh.version();
    plan.materials.resize(materials.size());
    for (size_t i = 0; i < materials.size(); ++i) plan.materials[i] = materials[i].get();

    // Slots drawn: one per sub-mesh that has one; the same material in two slots is a group.
    const int parts = std::min<int>(mesh.subMeshCount(), static_cast<int>(materials.size()));
    pattern_.assign(static_cast<size_t>(parts), -1);
    int groups = 0;
    for (int i = 0; i < parts; ++i) {
        if (!materials[i]) continue;
        for (int j = 0; j < i; ++j)
            if (materials[j] == materials[i]) {
                pattern_[i] = pattern_[j];
                break;
            }
        if (pattern_[i] < 0) pattern_[i] = groups++;
    }
    const bool repeats = groups < std::count_if(pattern_.begin(), pattern_.end(),
                                                [](int g) { return g >= 0; });
    plan.slots.clear();
    if (!repeats) {
        plan.mesh = &mesh;
        plan.merged.reset();
        for (int i = 0; i < parts; ++i) plan.slots.push_back(i);
        return;
    }
    for (int g = 0; g < groups; ++g)
        plan.slots.push_back(static_cast<int>(std::find(pattern_.begin(), pattern_.end(), g) -
                                              pattern_.begin()));

    entries_.erase(std::remove_if(entries_.begin(), entries_.end(),
                                  [](const Entry& e) { return e.merged.expired(); }),
                   entries_.end());
    for (const Entry& e : entries_)
        if (e.sourceId == mesh.id() && e.sourceVersion == mesh.version() &&
            e.pattern == pattern_) {
            plan.merged = e.merged.lock();
            plan.mesh = plan.merged.get();
            return;
        }
    // Each group's sub-meshes one after the other, groups in the order of their first slot.
    auto merged = std::make_shared<Mesh>();
    merged->name = mesh.name;
    merged->vertices = mesh.vertices;
    merged->boundsMin = mesh.boundsMin;
    merged->boundsMax = mesh.boundsMax;
    for (int g = 0; g < groups; ++g) {
        const uint32_t start = static_cast<uint32_t>(merged->indices.size());
        for (int i = 0; i < parts; ++i) {
            if (pattern_[i] != g) continue;
            const SubMesh sm = mesh.GetSubMesh(i);
            const size_t end = std::min<size_t>(size_t{sm.indexStart} + sm.indexCount,
                                                mesh.indices.size());
            for (size_t k = sm.indexStart; k < end; ++k) merged->indices.push_back(mesh.indices[k]);
        }
        merged->subMeshes.push_back(
            {start, static_cast<uint32_t>(merged->indices.size()) - start});
    }
    entries_.push_back({mesh.id(), mesh.version(), pattern_, merged});
    plan.merged = std::move(merged);
    plan.mesh = plan.merged.get();
}

size_t PartMerger::copies() const {
    return static_cast<size_t>(std::count_if(entries_.begin(), entries_.end(),
                                             [](const Entry& e) { return !e.merged.expired(); }));
}

}  // namespace eng::render::detail
