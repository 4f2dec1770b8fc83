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

void Collect(eng::Transform& t, std::vector<MeshBox>& out) {
    if (!t.gameObject().activeSelf()) return;
    auto* renderer = t.gameObject().GetComponent<eng::MeshRenderer>();
    auto* filter = t.gameObject().GetComponent<eng::MeshFilter>();
    // A mesh scaled to nothing shows nothing (and has no inverse).
    const eng::Mat4& m = t.localToWorldMatrix();
    if (renderer && renderer->enabled() && filter && filter->sharedMesh &&
        std::abs(glm::determinant(m)) > 1e-12f)
        out.push_back({t.localToWorldMatrix(), glm::inverse(t.localToWorldMatrix()),
                       filter->sharedMesh->boundsMin, filter->sharedMesh->boundsMax});
    for (eng::Transform* child : t.children()) Collect(*child, out);
}

}  // namespace

void CollectMeshBoxes(eng::GameObject& root, std::vector<MeshBox>& out) {
    if (!root.activeInHierarchy()) return;
    Collect(root.transform(), out);
}

bool WorldBounds(eng::GameObject& root, eng::Vec3& min, eng::Vec3& max) {
    thread_local std::vector<MeshBox> boxes;
    boxes.clear();
    CollectMeshBoxes(root, boxes);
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

bool Hidden(const eng::Vec3& eye, const eng::Vec3& point, const std::vector<MeshBox>& boxes) {
    for (const MeshBox& b : boxes) {
        // The segment in the box's own space, where the box is axis-aligned (slab test).
        const eng::Vec3 from(b.inverse * eng::Vec4(eye, 1.0f));
        const eng::Vec3 to(b.inverse * eng::Vec4(point, 1.0f));
        const eng::Vec3 d = to - from;
        float t0 = 0.0f, t1 = 1.0f;
        bool miss = false;
        for (int axis = 0; axis < 3 && !miss; ++axis) {
            if (std::abs(d[axis]) < 1e-9f) {
                miss = from[axis] < b.min[axis] || from[axis] > b.max[axis];
                continue;
            }
            float a = (b.min[axis] - from[axis]) / d[axis];
            float c = (b.max[axis] - from[axis]) / d[axis];
            if (a > c) std::swap(a, c);
            t0 = std::max(t0, a);
            t1 = std::min(t1, c);
            miss = t0 > t1;
        }
        if (!miss) return true;
    }
    return false;
}

}  // namespace framing
