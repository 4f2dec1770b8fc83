// Grouping of a frame's mesh instances into main-pass and shadow-map draw calls.
#include "render/detail/Batcher.h"

#include <cstring>
#include <functional>

namespace eng::render::detail {
namespace {

// Batching runs in three steps: Begin empties two hash tables and their item lists, the Add calls
// count instances per distinct key, and Finish turns the counts into ranges of the frame's shared
// matrix array. An instance remembers its group by index, because groups may move as their vector
// grows. Begin must come before the first Add of a frame, as it gives the tables their slots.
constexpr uint32_t kEmpty = UINT32_MAX;

Vec3 Linear(const Color& c) {
    // Clamped first because a fractional power of a negative number is not defined; values above 1
    // pass through. For example, 0.5 becomes about 0.22.
    return glm::pow(glm::max(Vec3(c), Vec3(0.0f)), Vec3(2.2f));
}

size_t Mix(size_t h, size_t v) {
    return h * 1099511628211ull ^ v;
}

size_t Bits(float f) {
    uint32_t u;
    std::memcpy(&u, &f, sizeof(u));
    return u;
}

}  // namespace

ShadingKey ShadingOf(const Material& m) {
    return {m.mainTexture, m.mainTextureScale, m.mainTextureOffset, m.unlit};
}

InstanceStyle StyleOf(const Material& m) {
    return {Vec4(Linear(m.color), m.color.a), Vec4(Linear(m.emissionColor), m.smoothness)};
}

VertexTint TintOf(const Material& m) {
    return {Vec4(Linear(m.color), m.color.a), Vec4(Linear(m.emissionColor), m.smoothness)};
}

MaterialLook LookOf(const Material& m) {
    // Colours stay as the material has them here, without the linear conversion of StyleOf and
    // TintOf.
    return {m.color, m.emissionColor, ShadingOf(m), m.smoothness, m.transparent};
}

template <class Key>
void Batcher::Table<Key>::Clear() {
    groups.clear();
    if (slots.empty())
        slots.assign(64, kEmpty);
    else
        std::fill(slots.begin(), slots.end(), kEmpty);
}

template <class Key>
uint32_t Batcher::Table<Key>::Find(const Key& key, size_t hash, const Material* material) {
    // Doubling keeps the size a power of two, which the masks rely on, and leaves empty slots to
    // end each probe. With 64 slots, the call that finds 32 groups grows the table to 128.
    if (groups.size() * 2 >= slots.size()) {  // keep the table sparse
        slots.assign(slots.size() * 2, kEmpty);
        for (uint32_t g = 0; g < groups.size(); ++g) {
            // The stored hash places the group again without hashing its key.
            size_t h = groups[g].hash & (slots.size() - 1);
            while (slots[h] != kEmpty) h = (h + 1) & (slots.size() - 1);
            slots[h] = g;
        }
    }
    size_t h = hash & (slots.size() - 1);
    while (slots[h] != kEmpty && !(groups[slots[h]].key == key)) h = (h + 1) & (slots.size() - 1);
    if (slots[h] == kEmpty) {
        slots[h] = static_cast<uint32_t>(groups.size());
        groups.push_back({key, material, 0, 0, hash});
    }
    Group<Key>& g = groups[slots[h]];
    ++g.count;
    return slots[h];
}

void Batcher::Begin() {
    opaque_.Clear();
    shadow_.Clear();
    opaqueItems_.clear();
    shadowItems_.clear();
}

void Batcher::AddOpaque(const Mesh& mesh, int subMesh, const Material& material, bool castShadows,
                        bool receiveShadows, const Mat4& matrix, const InstanceStyle& style) {
    // Colour, emission and smoothness are not in the key: they travel in each instance's style, so
    // differently tinted objects can share one draw.
    const OpaqueKey key{&mesh, subMesh, ShadingOf(material), castShadows, receiveShadows};
    size_t h = std::hash<const void*>()(key.mesh);
    // The flags fill the two low bits below the submesh: submesh 1 that casts but does not receive
    // gives 6.
    h = Mix(h, static_cast<size_t>(subMesh) * 4 + (castShadows ? 2 : 0) + (receiveShadows ? 1 : 0));
    h = Mix(h, key.shading.texture);
    h = Mix(h, Bits(key.shading.uvScale.x) ^ (Bits(key.shading.uvScale.y) << 7));
    h = Mix(h, Bits(key.shading.uvOffset.x) ^ (Bits(key.shading.uvOffset.y) << 7));
    h = Mix(h, key.shading.unlit);
    opaqueItems_.push_back({opaque_.Find(key, h, &material), matrix, style});
}

void Batcher::AddShadow(const Mesh& mesh, uint32_t indexStart, uint32_t indexCount,
                        const Mat4& matrix) {
    const ShadowKey key{&mesh, indexStart, indexCount};
    size_t h = std::hash<const void*>()(key.mesh);
    h = Mix(h, indexStart);
    h = Mix(h, indexCount);
    shadowItems_.push_back({shadow_.Find(key, h, nullptr), matrix});
}

void Batcher::Finish(FrameData& frame) {
    uint32_t offset = static_cast<uint32_t>(frame.matrices.size());
    for (auto& g : opaque_.groups) {
        frame.opaque.push_back({g.key.mesh, g.key.subMesh, g.material, offset, g.count, g.key.cast,
                                g.key.receive, 0.0f});
        // From here on `next` is the group's write position. On an empty frame, opaque groups of 3
        // and 2 start at 0 and 3, and a shadow group of 4 starts at 5, making 9 matrices and 5
        // styles.
        g.next = offset;
        offset += g.count;
    }
    // The shadow map reads matrices alone: its instances come after the styled ones.
    frame.styles.resize(offset);
    for (auto& g : shadow_.groups) {
        frame.shadow.push_back({g.key.mesh, g.key.start, g.key.count, offset, g.count});
        g.next = offset;
        offset += g.count;
    }
    frame.matrices.resize(offset);
    for (const OpaqueItem& i : opaqueItems_) {
        const uint32_t at = opaque_.groups[i.group].next++;
        frame.matrices[at] = i.matrix;
        frame.styles[at] = i.style;
    }
    for (const ShadowItem& i : shadowItems_)
        frame.matrices[shadow_.groups[i.group].next++] = i.matrix;
}

}  // namespace eng::render::detail
