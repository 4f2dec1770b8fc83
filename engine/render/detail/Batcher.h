// Groups a frame's mesh instances into draw calls: one per mesh part and shading state in the
// main pass (colours travel with each instance, so materials that differ only in colour share a
// call), one per run of casting indices in the shadow map (whatever the materials). Groups keep
// the order of their first instance, so frames are reproducible; the scratch memory is kept
// between frames, so a steady scene allocates nothing here.
#pragma once

#include <cstdint>
#include <vector>

#include "core/Math.h"
#include "render/Material.h"
#include "render/Mesh.h"
#include "render/detail/FrameData.h"

namespace eng::render::detail {

/// What every instance of a main-pass batch shares; the rest of a material goes per instance.
struct ShadingKey {
    TextureId texture = kWhiteTexture;
    Vec2 uvScale{1.0f}, uvOffset{0.0f};
    bool unlit = false;
    bool operator==(const ShadingKey&) const = default;
};
ShadingKey ShadingOf(const Material& m);
/// The material's colour, emission and smoothness, linear as the shader takes them.
InstanceStyle StyleOf(const Material& m);
/// The same, baked into vertices (the smoothness rides in the emission's w).
VertexTint TintOf(const Material& m);
/// The instance style of something whose colours are in its vertices.
inline InstanceStyle BakedStyle() {
    return {Vec4(1.0f), Vec4(0.0f)};
}

/// Everything about a material that drawing reads; merged meshes that bake colours in are
/// remade when it changes.
struct MaterialLook {
    Color color{0.0f}, emission{0.0f};
    ShadingKey shading;
    float smoothness = 0.0f;
    bool transparent = false;
    bool operator==(const MaterialLook&) const = default;
};
MaterialLook LookOf(const Material& m);

class Batcher {
  public:
    void Begin();
    /// An opaque instance of part `subMesh` of `mesh`, drawn in the main pass.
    void AddOpaque(const Mesh& mesh, int subMesh, const Material& material, bool castShadows,
                   bool receiveShadows, const Mat4& matrix, const InstanceStyle& style);
    /// An instance drawn into the shadow map: indices [indexStart, indexStart + indexCount).
    void AddShadow(const Mesh& mesh, uint32_t indexStart, uint32_t indexCount, const Mat4& matrix);
    /// Appends the batches to `frame` (opaque and shadow) and their instances to its matrices
    /// and styles (the shadow instances to the matrices alone).
    void Finish(FrameData& frame);

  private:
    struct OpaqueKey {
        const Mesh* mesh;
        int subMesh;
        ShadingKey shading;
        bool cast, receive;
        bool operator==(const OpaqueKey&) const = default;
    };
    struct ShadowKey {
        const Mesh* mesh;
        uint32_t start, count;
        bool operator==(const ShadowKey&) const = default;
    };
    template <class Key>
    struct Group {
        Key key;
        const Material* material;  // the first instance's (opaque groups)
        uint32_t count;
        uint32_t next;  // where Finish puts the next instance
        size_t hash;
    };
    // Open addressing over the groups: a slot holds an index into `groups` or kEmpty.
    template <class Key>
    struct Table {
        std::vector<Group<Key>> groups;
        std::vector<uint32_t> slots;
        void Clear();
        uint32_t Find(const Key& key, size_t hash, const Material* material);
    };
    struct OpaqueItem {
        uint32_t group;
        Mat4 matrix;
        InstanceStyle style;
    };
    struct ShadowItem {
        uint32_t group;
        Mat4 matrix;
    };

    Table<OpaqueKey> opaque_;
    Table<ShadowKey> shadow_;
    std::vector<OpaqueItem> opaqueItems_;
    std::vector<ShadowItem> shadowItems_;
};

}  // namespace eng::render::detail
