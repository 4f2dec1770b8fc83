// Merging what never moves into a few meshes, and keeping the merge true to the scene.
#include "render/StaticBatch.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/GameObject.h"
#include "core/Log.h"
#include "core/Transform.h"
#include "render/MeshFilter.h"
#include "render/MeshRenderer.h"
#include "render/detail/Batcher.h"

namespace eng {
namespace {

// Bakes opaque renderers and offered instances into merged meshes and watches them for changes.
// Offer stores or refreshes what a drawer hands in; Prepare compares the stored state with the
// scene, sets dirty_ on a difference and then calls Build, which starts over and groups sub-meshes
// through Merger. A renderer's staticBatched_ flag marks it as held by a batch, so Build and
// Release clear the flags before forgetting their members. Changed renderers go to left_ and
// changed offers get their left flag, which keeps both out of later builds. Matrices are compared
// byte by byte, so 0.0 and -0.0 count as different.
bool SameMatrix(const Mat4& a, const Mat4& b) {
    return std::memcmp(&a, &b, sizeof(Mat4)) == 0;
}

// What one merged mesh gathers: everything it holds shares these.
struct GroupKey {
    render::detail::ShadingKey shading;
    bool cast, receive;
    bool operator==(const GroupKey&) const = default;
};

struct Group {
    GroupKey key;
    // The first material met with this key. It stands for the shared shading state only; the
    // colours of every material in the group are in the mesh's tints.
    std::shared_ptr<Material> material;
    std::shared_ptr<Mesh> mesh;
};

// Appends one sub-mesh, placed and tinted, to the merged meshes.
class Merger {
  public:
    // Finds or makes the group for this shading and these shadow flags, then copies the vertices
    // the sub-mesh uses, already transformed, and rewrites its indices to their new positions.
    void Add(const Mesh& mesh, int subMesh, const std::shared_ptr<Material>& material,
             const Mat4& world, bool cast, bool receive) {
        const SubMesh sm = mesh.GetSubMesh(subMesh);
        // Leaves before a group is made, so an empty sub-mesh cannot produce an empty merged mesh.
        if (sm.indexCount == 0) return;
        const Material& m = *material;
        const GroupKey key{render::detail::ShadingOf(m), cast, receive};
        Group* g = nullptr;
        for (Group& each : groups_)
            if (each.key == key) g = &each;
        if (!g) {
            groups_.push_back({key, material, std::make_shared<Mesh>()});
            g = &groups_.back();
            g->mesh->name = "static batch";
        }
        Mesh& out = *g->mesh;
        // The same placement and normals the lit shader gives an instance.
        const glm::mat3 basis(world);
        const Vec3 s2(glm::dot(basis[0], basis[0]), glm::dot(basis[1], basis[1]),
                      glm::dot(basis[2], basis[2]));
        // Dividing by the squared scale and then applying the basis leaves the inverse scale: with
        // a scale of 2 along x, a normal's x becomes 1 / 4 * 2 = 0.5. The floor keeps an axis
        // scaled to zero from dividing by zero.
        const Vec3 inv = 1.0f / glm::max(s2, Vec3(1e-8f));
        const VertexTint tint = render::detail::TintOf(m);
        const bool tinted = mesh.tints.size() == mesh.vertices.size();
        // UINT32_MAX marks a vertex not copied yet. The table starts afresh for each sub-mesh,
        // because the same source vertex may need another tint or group there.
        remap_.assign(mesh.vertices.size(), UINT32_MAX);
        // The sum is made in size_t so that it cannot wrap at 32 bits, and is cut to the indices
        // that exist.
        const size_t end =
            std::min<size_t>(size_t{sm.indexStart} + sm.indexCount, mesh.indices.size());
        for (size_t k = sm.indexStart; k < end; ++k) {
            const uint32_t v = mesh.indices[k];
            if (v >= mesh.vertices.size()) continue;
            if (remap_[v] == UINT32_MAX) {
                remap_[v] = static_cast<uint32_t>(out.vertices.size());
                const MeshVertex& src = mesh.vertices[v];
                out.vertices.push_back(
                    {Vec3(world * Vec4(src.position, 1.0f)), basis * (src.normal * inv), src.uv});
                VertexTint t = tint;
                if (tinted) {
                    // Colour multiplies and emission adds, as kLitVertex does with instance and
                    // vertex values: a material's 0.5 on a vertex tint of 0.5 bakes to 0.25.
                    t.color *= mesh.tints[v].color;
                    t.emission += mesh.tints[v].emission;
                }
                out.tints.push_back(t);
            }
            out.indices.push_back(remap_[v]);
        }
    }

    std::vector<Group>& groups() { return groups_; }

  private:
    std::vector<Group> groups_;
    std::vector<uint32_t> remap_;
};

}  // namespace

StaticBatch::StaticBatch() = default;

// Copies the component base only. The copy starts empty and dirty and gathers its own members;
// with copied ones, releasing either batch would clear flags the other relies on.
StaticBatch::StaticBatch(const StaticBatch& other) : Component(other) {}

StaticBatch::~StaticBatch() {
    Release();
}

size_t StaticBatch::renderers() const {
    return static_cast<size_t>(
        std::count_if(members_.begin(), members_.end(), [](const Member& m) { return m.drawn; }));
}

size_t StaticBatch::offers() const {
    return static_cast<size_t>(
        std::count_if(offered_.begin(), offered_.end(), [](const Offered& o) { return !o.left; }));
}

void StaticBatch::OnDisable() {
    Release();
    // Forgetting the offers also forgets which had left, so they can join again after the batch is
    // switched on. Renderers in left_ stay out.
    offered_.clear();
}

void StaticBatch::OnDestroy() {
    Release();
}

// Hands the renderers back to drawing themselves and drops the merged meshes. It may run
// repeatedly, and dirty_ makes the next Prepare build again.
void StaticBatch::Release() {
    for (Member& m : members_)
        if (MeshRenderer* r = m.renderer.get()) r->staticBatched_ = false;
    members_.clear();
    merged_.clear();
    built_ = false;
    dirty_ = true;
}

// An offer is found by its owner alone, so an owner can keep one mesh in the batch; offering a
// second, different one marks the entry as left. The first call stores a copy, and later calls
// compare with it.
bool StaticBatch::Offer(const Component& owner, const std::shared_ptr<Mesh>& mesh,
                        std::span<const std::shared_ptr<Material>> materials, const Mat4* matrices,
                        size_t count, bool castShadows, bool receiveShadows) {
    if (!isActiveAndEnabled() || !mesh || (count > 0 && !matrices)) return false;
    const Component* self = &owner;
    auto it = std::find_if(offered_.begin(), offered_.end(),
                           [&](const Offered& o) { return o.owner.get() == self; });
    if (it != offered_.end()) {
        // Stays refused until the entry is erased, which happens when Prepare finds the owner
        // inactive or gone, or when the batch is disabled.
        if (it->left) return false;
        // The version catches a mesh edited in place, where the pointer stays the same; the looks
        // below do this for materials.
        bool same = it->mesh == mesh && it->meshVersion == mesh->version() &&
                    it->materials.size() == materials.size() && it->cast == castShadows &&
                    it->receive == receiveShadows;
        for (size_t i = 0; same && i < materials.size(); ++i)
            same = it->materials[i] == materials[i] &&
                   (!materials[i] || it->looks[i] == render::detail::LookOf(*materials[i]));
        if (!same) {
            it->left = true;
            dirty_ = true;
            log::Info(
                fmt::format("'{}' changed its mesh or materials: it leaves the static "
                            "batch on '{}'",
                            owner.gameObject().Path(), gameObject().Path()));
            return false;
        }
        // Placements are drawn as instances: they may change without remaking anything.
        bool placed = it->matrices.size() == count;
        for (size_t i = 0; placed && i < count; ++i)
            placed = SameMatrix(it->matrices[i], matrices[i]);
        if (!placed) it->matrices.assign(matrices, matrices + count);
        return true;
    }
    Offered o;
    o.owner = const_cast<Component*>(self);
    o.mesh = mesh;
    o.meshVersion = mesh->version();
    o.materials.assign(materials.begin(), materials.end());
    for (const auto& m : materials) {
        o.looks.push_back(m ? render::detail::LookOf(*m) : render::detail::MaterialLook{});
        if (m && m->transparent) o.left = true;  // drawn back to front, one at a time
    }
    o.matrices.assign(matrices, matrices + count);
    o.cast = castShadows;
    o.receive = receiveShadows;
    offered_.push_back(std::move(o));
    // A transparent offer is stored as left, so the next call is refused at once, and it causes no
    // rebuild.
    dirty_ = dirty_ || !offered_.back().left;
    return !offered_.back().left;
}

const std::vector<StaticBatch::Merged>& StaticBatch::Prepare() {
    // Moving the whole batch remakes it; moving one of its objects takes that one out.
    const bool moved = !SameMatrix(transform().localToWorldMatrix(), rootWorld_);
    if (moved) dirty_ = true;
    for (const Member& m : members_) {
        const MeshRenderer* r = m.renderer.get();
        if (!m.drawn) {
            if (!r || r->isActiveAndEnabled()) dirty_ = true;  // gone, or switched on: merged
            continue;
        }
        if (!r || !r->isActiveAndEnabled()) {
            dirty_ = true;  // switched off or gone: made again without it
            continue;
        }
        const MeshFilter* filter = r->GetComponent<MeshFilter>();
        const Mesh* mesh = filter ? filter->sharedMesh.get() : nullptr;
        // The null check is in the order: a drawn member's mesh was not null, so a missing mesh
        // fails the pointer test before id() is called. The id is compared too because a new mesh
        // can reuse a freed one's address. When the root moved, the renderer's own matrix is not
        // tested, as it is expected to differ.
        bool same = (moved || SameMatrix(r->transform().localToWorldMatrix(), m.world)) &&
                    mesh == m.mesh && mesh->id() == m.meshId && mesh->version() == m.meshVersion &&
                    r->sharedMaterials.size() == m.slots.size();
        for (size_t i = 0; same && i < m.slots.size(); ++i) {
            const Material* mat = r->sharedMaterials[i].get();
            same = mat == m.slots[i] && (!mat || render::detail::LookOf(*mat) == m.looks[i]);
        }
        if (same) continue;
        // Something about this one renderer changed: from now on it draws itself.
        left_.push_back(m.renderer);
        dirty_ = true;
        log::Info(fmt::format("'{}' changed: it leaves the static batch on '{}'",
                              r->gameObject().Path(), gameObject().Path()));
    }
    const size_t before = offered_.size();
    offered_.erase(std::remove_if(offered_.begin(), offered_.end(),
                                  [](const Offered& o) {
                                      const Component* c = o.owner.get();
                                      return !c || !c->isActiveAndEnabled();
                                  }),
                   offered_.end());
    // Needed even if the erased offer had left: Merged::offer is an index, and erasing entry 0
    // turns entry 1 into entry 0.
    if (offered_.size() != before) dirty_ = true;
    if (dirty_) Build();
    // Set on each call, since an Offer that grows offered_ may have moved its elements in memory.
    for (Merged& m : merged_) m.instances = m.offer < 0 ? &identity_ : &offered_[m.offer].matrices;
    return merged_;
}

void StaticBatch::Build() {
    // Flags are cleared first, so a renderer not taken again below goes back to drawing itself.
    for (Member& m : members_)
        if (MeshRenderer* r = m.renderer.get()) r->staticBatched_ = false;
    members_.clear();
    merged_.clear();
    left_.erase(
        std::remove_if(left_.begin(), left_.end(), [](const Ref<MeshRenderer>& r) { return !r; }),
        left_.end());
    rootWorld_ = transform().localToWorldMatrix();
    Merger merger;
    std::vector<MeshRenderer*> renderers;
    gameObject().GetComponentsInChildren(renderers, true);
    for (MeshRenderer* r : renderers) {
        if (std::find(left_.begin(), left_.end(), r) != left_.end()) continue;
        // A batch further down holds what lies below it.
        if (r->gameObject().GetComponentInParent<StaticBatch>() != this) continue;
        if (!r->isActiveAndEnabled()) {
            // Switched off: watched, and merged once it is switched on.
            members_.push_back({r, Mat4(1.0f), nullptr, 0, 0, {}, {}, false});
            continue;
        }
        const MeshFilter* filter = r->GetComponent<MeshFilter>();
        const std::shared_ptr<Mesh> mesh = filter ? filter->sharedMesh : nullptr;
        // Not added to members_, so Prepare does not watch it: given a mesh later, it draws itself
        // until something else causes a rebuild. The same holds for renderers skipped as
        // transparent.
        if (!mesh) continue;
        // Sub-meshes and materials pair up by index and the surplus is ignored: three sub-meshes
        // with two materials merge two.
        const int parts = std::min<int>(mesh->subMeshCount(), r->sharedMaterials.size());
        bool opaque = parts > 0;
        for (const auto& m : r->sharedMaterials) opaque = opaque && !(m && m->transparent);
        if (!opaque) continue;  // drawn back to front, one at a time
        Member member{r,
                      r->transform().localToWorldMatrix(),
                      mesh.get(),
                      mesh->id(),
                      mesh->version(),
                      {},
                      {},
                      true};
        // Null slots are stored as well, to keep the indices in step with sharedMaterials when
        // Prepare compares them.
        for (const auto& m : r->sharedMaterials) {
            member.slots.push_back(m.get());
            member.looks.push_back(m ? render::detail::LookOf(*m) : render::detail::MaterialLook{});
        }
        for (int sub = 0; sub < parts; ++sub)
            if (r->sharedMaterials[sub])
                merger.Add(*mesh, sub, r->sharedMaterials[sub], member.world, r->castShadows,
                           r->receiveShadows);
        r->staticBatched_ = true;
        members_.push_back(std::move(member));
    }
    for (Group& g : merger.groups()) {
        g.mesh->RecalculateBounds();
        merged_.push_back({g.mesh, g.material, g.key.cast, g.key.receive, -1, nullptr});
    }
    // Offers stay instances (hundreds of props would otherwise be copied hundreds of times):
    // each mesh is merged with its materials' colours once, in its own space.
    const Mat4 identity(1.0f);
    for (size_t i = 0; i < offered_.size(); ++i) {
        const Offered& o = offered_[i];
        if (o.left) continue;
        // A merger per offer keeps offers in separate meshes even when their shading is equal,
        // because each has its own placements.
        Merger own;
        const int parts = std::min<int>(o.mesh->subMeshCount(), o.materials.size());
        for (int sub = 0; sub < parts; ++sub)
            if (o.materials[sub])
                own.Add(*o.mesh, sub, o.materials[sub], identity, o.cast, o.receive);
        for (Group& g : own.groups()) {
            g.mesh->RecalculateBounds();
            merged_.push_back(
                {g.mesh, g.material, g.key.cast, g.key.receive, static_cast<int>(i), nullptr});
        }
    }
    built_ = true;
    dirty_ = false;
    ++builds_;
}

}  // namespace eng
