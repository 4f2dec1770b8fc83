#include "camera/ScreenFraming.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "render/Camera.h"
#include "render/MeshFilter.h"
#include "render/MeshRenderer.h"

namespace framing {

namespace {

eng::Vec3 Corner(const MeshBox& b, int k) {
    const eng::Vec3 local((k & 1) ? b.max.x : b.min.x, (k & 2) ? b.max.y : b.min.y,
                          (k & 4) ? b.max.z : b.min.z);
    return eng::Vec3(b.world * eng::Vec4(local, 1.0f));
}

void Collect(eng::Transform& t, std::vector<MeshBox>& out, uint32_t skip, bool root) {
    if (!t.gameObject().activeSelf()) return;
    if (!root && (skip & (1u << t.gameObject().layer()))) return;
    auto* renderer = t.gameObject().GetComponent<eng::MeshRenderer>();
    auto* filter = t.gameObject().GetComponent<eng::MeshFilter>();
    // A mesh scaled to nothing shows nothing (and has no inverse).
    const eng::Mat4& m = t.localToWorldMatrix();
    if (renderer && renderer->enabled() && filter && filter->sharedMesh &&
        std::abs(glm::determinant(m)) > 1e-12f)
        // The transform keeps its inverse until it moves: still pieces are not inverted anew
        // every frame.
        out.push_back({m, t.worldToLocalMatrix(), filter->sharedMesh->boundsMin,
                       filter->sharedMesh->boundsMax});
    for (eng::Transform* child : t.children()) Collect(*child, out, skip, false);
}

}  // namespace

void CollectMeshBoxes(eng::GameObject& root, std::vector<MeshBox>& out, uint32_t skipLayers) {
    if (!root.activeInHierarchy()) return;
    Collect(root.transform(), out, skipLayers, true);
}

uint32_t RagdollLayers() {
    // The layers' names are the engine's own: looked up once.
    static const uint32_t mask = [] {
        uint32_t m = 0;
        for (const char* name : {"Player", "Ragdoll"})
            if (const int layer = eng::layers::NameToLayer(name); layer >= 0) m |= 1u << layer;
        return m;
    }();
    return mask;
}

namespace {
// The world box of the meshes at or below `t`, grown into min and max: as CollectMeshBoxes walks
// and Corner places them, without keeping the boxes (their inverses are not needed here).
void Extend(eng::Transform& t, uint32_t skip, bool root, eng::Vec3& min, eng::Vec3& max, bool& any) {
    if (!t.gameObject().activeSelf()) return;
    if (!root && (skip & (1u << t.gameObject().layer()))) return;
    auto* renderer = t.gameObject().GetComponent<eng::MeshRenderer>();
    auto* filter = t.gameObject().GetComponent<eng::MeshFilter>();
    const eng::Mat4& m = t.localToWorldMatrix();
    if (renderer && renderer->enabled() && filter && filter->sharedMesh &&
        std::abs(glm::determinant(m)) > 1e-12f) {
        const eng::Vec3& lo = filter->sharedMesh->boundsMin;
        const eng::Vec3& hi = filter->sharedMesh->boundsMax;
        for (int k = 0; k < 8; ++k) {
            const eng::Vec3 local((k & 1) ? hi.x : lo.x, (k & 2) ? hi.y : lo.y, (k & 4) ? hi.z : lo.z);
            const eng::Vec3 p(m * eng::Vec4(local, 1.0f));
            min = glm::min(min, p);
            max = glm::max(max, p);
        }
        any = true;
    }
    for (eng::Transform* child : t.children()) Extend(*child, skip, false, min, max, any);
}
}  // namespace

bool WorldBounds(eng::GameObject& root, eng::Vec3& min, eng::Vec3& max, uint32_t skipLayers) {
    if (!root.activeInHierarchy()) return false;
    min = eng::Vec3(std::numeric_limits<float>::infinity());
    max = -min;
    bool any = false;
    Extend(root.transform(), skipLayers, true, min, max, any);
    return any;
}

eng::vcam::SafeArea PlayArea(float topBand, float margin) {
    return {margin, margin, 1.0f - margin, 1.0f - topBand - margin};
}

bool PointInArea(const eng::Camera& camera, eng::Vec2 pixels, const eng::Vec3& point,
                 const eng::vcam::SafeArea& area) {
    const eng::Vec3 v = camera.WorldToViewportPoint(point, pixels);
    return v.z > camera.nearClipPlane && v.x >= area.left && v.x <= area.right &&
           v.y >= area.bottom && v.y <= area.top;
}

bool WhollyInArea(const eng::Camera& camera, eng::Vec2 pixels, const std::vector<MeshBox>& boxes,
                  const eng::vcam::SafeArea& area) {
    for (const MeshBox& b : boxes)
        for (int k = 0; k < 8; ++k)
            if (!PointInArea(camera, pixels, Corner(b, k), area)) return false;
    return true;
}

namespace {

// An occluder made ready for many segments from one eye: its box grown by the pad in its own
// units, and the eye in its space.
struct Ready {
    eng::Vec3 lo, hi, from;
    const eng::Mat4* inverse;
};

Ready Prepare(const MeshBox& b, const eng::Vec3& eye, float pad) {
    // The pad in the box's own units, axis by axis (its scale may differ per axis).
    eng::Vec3 grow(0.0f);
    if (pad > 0.0f)
        for (int axis = 0; axis < 3; ++axis) {
            const float scale = glm::length(eng::Vec3(b.world[axis]));
            grow[axis] = scale > 1e-9f ? pad / scale : 0.0f;
        }
    return {b.min - grow, b.max + grow, eng::Vec3(b.inverse * eng::Vec4(eye, 1.0f)), &b.inverse};
}

// The segment in the box's own space, where the box is axis-aligned (slab test).
bool Crosses(const Ready& r, const eng::Vec3& point) {
    const eng::Vec3& from = r.from;
    const eng::Vec3 to(*r.inverse * eng::Vec4(point, 1.0f));
    const eng::Vec3 d = to - from;
    float t0 = 0.0f, t1 = 1.0f;
    for (int axis = 0; axis < 3; ++axis) {
        if (std::abs(d[axis]) < 1e-9f) {
            if (from[axis] < r.lo[axis] || from[axis] > r.hi[axis]) return false;
            continue;
        }
        float a = (r.lo[axis] - from[axis]) / d[axis];
        float c = (r.hi[axis] - from[axis]) / d[axis];
        if (a > c) std::swap(a, c);
        t0 = std::max(t0, a);
        t1 = std::min(t1, c);
        if (t0 > t1) return false;
    }
    return true;
}

std::vector<Ready> gReady = [] {
    std::vector<Ready> v;
    v.reserve(512);
    return v;
}();

}  // namespace

bool Hidden(const eng::Vec3& eye, const eng::Vec3& point, const std::vector<MeshBox>& boxes,
            float pad) {
    for (const MeshBox& b : boxes)
        if (Crosses(Prepare(b, eye, pad), point)) return true;
    return false;
}

float HiddenFraction(const eng::Vec3& eye, const std::vector<MeshBox>& parts,
                     const std::vector<MeshBox>& occluders, float pad) {
    if (parts.empty()) return 0.0f;
    // Every occluder made ready once for all the parts (asked every frame of a race: the list,
    // made with room at start, allocates nothing).
    std::vector<Ready>& ready = gReady;
    ready.clear();
    for (const MeshBox& b : occluders) ready.push_back(Prepare(b, eye, pad));
    size_t hidden = 0;
    for (const MeshBox& part : parts) {
        const eng::Vec3 mid(part.world * eng::Vec4((part.min + part.max) * 0.5f, 1.0f));
        for (const Ready& r : ready)
            if (Crosses(r, mid)) {
                ++hidden;
                break;
            }
    }
    return static_cast<float>(hidden) / static_cast<float>(parts.size());
}

}  // namespace framing
