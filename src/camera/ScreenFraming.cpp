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
        out.push_back({t.localToWorldMatrix(), glm::inverse(t.localToWorldMatrix()),
                       filter->sharedMesh->boundsMin, filter->sharedMesh->boundsMax});
    for (eng::Transform* child : t.children()) Collect(*child, out, skip, false);
}

}  // namespace

void CollectMeshBoxes(eng::GameObject& root, std::vector<MeshBox>& out, uint32_t skipLayers) {
    if (!root.activeInHierarchy()) return;
    Collect(root.transform(), out, skipLayers, true);
}

uint32_t RagdollLayers() {
    uint32_t mask = 0;
    for (const char* name : {"Player", "Ragdoll"})
        if (const int layer = eng::layers::NameToLayer(name); layer >= 0) mask |= 1u << layer;
    return mask;
}

bool WorldBounds(eng::GameObject& root, eng::Vec3& min, eng::Vec3& max, uint32_t skipLayers) {
    // Room for any likely object from the start: framing every frame allocates nothing.
    thread_local std::vector<MeshBox> boxes = [] {
        std::vector<MeshBox> v;
        v.reserve(256);
        return v;
    }();
    boxes.clear();
    CollectMeshBoxes(root, boxes, skipLayers);
    if (boxes.empty()) return false;
    min = eng::Vec3(std::numeric_limits<float>::infinity());
    max = -min;
    for (const MeshBox& b : boxes)
        for (int k = 0; k < 8; ++k) {
            const eng::Vec3 p = Corner(b, k);
            min = glm::min(min, p);
            max = glm::max(max, p);
        }
    return true;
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

bool Hidden(const eng::Vec3& eye, const eng::Vec3& point, const std::vector<MeshBox>& boxes,
            float pad) {
    for (const MeshBox& b : boxes) {
        // The pad in the box's own units, axis by axis (its scale may differ per axis).
        eng::Vec3 grow(0.0f);
        if (pad > 0.0f)
            for (int axis = 0; axis < 3; ++axis) {
                const float scale = glm::length(eng::Vec3(b.world[axis]));
                grow[axis] = scale > 1e-9f ? pad / scale : 0.0f;
            }
        const eng::Vec3 lo = b.min - grow, hi = b.max + grow;
        // The segment in the box's own space, where the box is axis-aligned (slab test).
        const eng::Vec3 from(b.inverse * eng::Vec4(eye, 1.0f));
        const eng::Vec3 to(b.inverse * eng::Vec4(point, 1.0f));
        const eng::Vec3 d = to - from;
        float t0 = 0.0f, t1 = 1.0f;
        bool miss = false;
        for (int axis = 0; axis < 3 && !miss; ++axis) {
            if (std::abs(d[axis]) < 1e-9f) {
                miss = from[axis] < lo[axis] || from[axis] > hi[axis];
                continue;
            }
            float a = (lo[axis] - from[axis]) / d[axis];
            float c = (hi[axis] - from[axis]) / d[axis];
            if (a > c) std::swap(a, c);
            t0 = std::max(t0, a);
            t1 = std::min(t1, c);
            miss = t0 > t1;
        }
        if (!miss) return true;
    }
    return false;
}

float HiddenFraction(const eng::Vec3& eye, const std::vector<MeshBox>& parts,
                     const std::vector<MeshBox>& occluders, float pad) {
    if (parts.empty()) return 0.0f;
    size_t hidden = 0;
    for (const MeshBox& part : parts) {
        const eng::Vec3 mid(part.world * eng::Vec4((part.min + part.max) * 0.5f, 1.0f));
        if (Hidden(eye, mid, occluders, pad)) ++hidden;
    }
    return static_cast<float>(hidden) / static_cast<float>(parts.size());
}

}  // namespace framing
