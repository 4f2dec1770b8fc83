#include "camera/ScreenFraming.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "render/Camera.h"
#include "render/MeshFilter.h"
#include "render/MeshRenderer.h"

namespace framing {

namespace {

// The eight corners of a box in the world, as world * (corner, 1) gives them to the last bit
// (the matrix's columns scaled and summed in the same order), with the products each corner
// shares made once.
struct Corners {
    eng::Vec3 p[8];
    Corners(const eng::Mat4& m, const eng::Vec3& lo, const eng::Vec3& hi) {
        const eng::Vec3 c0(m[0]), c1(m[1]), c2(m[2]), c3(m[3]);
        const eng::Vec3 x[2] = {c0 * lo.x, c0 * hi.x}, y[2] = {c1 * lo.y, c1 * hi.y};
        const eng::Vec3 z[2] = {c2 * lo.z + c3, c2 * hi.z + c3};
        for (int k = 0; k < 8; ++k) p[k] = (x[k & 1] + y[(k >> 1) & 1]) + z[(k >> 2) & 1];
    }
};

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
// them, without keeping the boxes (their inverses are not needed here).
void Extend(eng::Transform& t, uint32_t skip, bool root, eng::Vec3& min, eng::Vec3& max, bool& any) {
    if (!t.gameObject().activeSelf()) return;
    if (!root && (skip & (1u << t.gameObject().layer()))) return;
    auto* renderer = t.gameObject().GetComponent<eng::MeshRenderer>();
    auto* filter = t.gameObject().GetComponent<eng::MeshFilter>();
    const eng::Mat4& m = t.localToWorldMatrix();
    if (renderer && renderer->enabled() && filter && filter->sharedMesh &&
        std::abs(glm::determinant(m)) > 1e-12f) {
        const Corners corners(m, filter->sharedMesh->boundsMin, filter->sharedMesh->boundsMax);
        for (const eng::Vec3& p : corners.p) {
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

namespace {
bool InArea(const eng::Vec3& viewport, float nearClip, const eng::vcam::SafeArea& area) {
    const eng::Vec3& v = viewport;
    return v.z > nearClip && v.x >= area.left && v.x <= area.right && v.y >= area.bottom &&
           v.y <= area.top;
}
}  // namespace

bool PointInArea(const eng::Camera& camera, eng::Vec2 pixels, const eng::Vec3& point,
                 const eng::vcam::SafeArea& area) {
    return InArea(camera.WorldToViewportPoint(point, pixels), camera.nearClipPlane, area);
}

bool WhollyInArea(const eng::Camera& camera, eng::Vec2 pixels, const std::vector<MeshBox>& boxes,
                  const eng::vcam::SafeArea& area) {
    if (boxes.empty()) return true;
    const eng::Camera::ViewportMapping toViewport = camera.WorldToViewportMapping(pixels);
    for (const MeshBox& b : boxes) {
        const Corners corners(b.world, b.min, b.max);
        for (const eng::Vec3& p : corners.p)
            if (!InArea(toViewport(p), camera.nearClipPlane, area)) return false;
    }
    return true;
}

namespace {

// An occluder made ready for many segments from one eye: its box grown by the pad in its own
// units, and the eye in its space.
struct Ready {
    eng::Vec3 lo, hi, from;
    const eng::Mat4* inverse;
};

// The box grown by the pad in its own units, axis by axis (its scale may differ per axis).
void Grow(const eng::Mat4& world, const eng::Vec3& min, const eng::Vec3& max, float pad, Ready& r) {
    eng::Vec3 grow(0.0f);
    if (pad > 0.0f)
        for (int axis = 0; axis < 3; ++axis) {
            const float scale = glm::length(eng::Vec3(world[axis]));
            grow[axis] = scale > 1e-9f ? pad / scale : 0.0f;
        }
    r.lo = min - grow;
    r.hi = max + grow;
}

void SeenFrom(const eng::Mat4& inverse, const eng::Vec3& eye, Ready& r) {
    r.from = eng::Vec3(inverse * eng::Vec4(eye, 1.0f));
    r.inverse = &inverse;
}

Ready Prepare(const MeshBox& b, const eng::Vec3& eye, float pad) {
    Ready r;
    Grow(b.world, b.min, b.max, pad, r);
    SeenFrom(b.inverse, eye, r);
    return r;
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

// Whether the (grown) box can meet anything inside [lo, hi] in the world: its world-aligned
// bounds, a hair wider than rounding could make them, against that region. Most of a course is
// nowhere between the eye and what it looks at, and is passed over at this cost.
bool MayMeet(const eng::Mat4& world, const Ready& r, const eng::Vec3& lo, const eng::Vec3& hi) {
    const eng::Vec3 centre(world * eng::Vec4((r.lo + r.hi) * 0.5f, 1.0f));
    const eng::Vec3 half = (r.hi - r.lo) * 0.5f;
    eng::Vec3 reach(0.0f);
    for (int axis = 0; axis < 3; ++axis) reach += glm::abs(eng::Vec3(world[axis])) * half[axis];
    reach += 1e-4f * (1.0f + glm::abs(centre) + reach);
    return glm::all(glm::lessThanEqual(centre - reach, hi)) &&
           glm::all(glm::greaterThanEqual(centre + reach, lo));
}

template <typename T>
std::vector<T> WithRoom(size_t n) {
    std::vector<T> v;
    v.reserve(n);
    return v;
}

// Made with room at start: asked every frame of a race, they allocate nothing.
std::vector<Ready> gReady = WithRoom<Ready>(512);
std::vector<eng::Vec3> gMids = WithRoom<eng::Vec3>(64);

// The segments from the eye to each part's middle into gMids, and the region they sweep.
void Sightlines(const eng::Vec3& eye, const std::vector<MeshBox>& parts, eng::Vec3& lo, eng::Vec3& hi) {
    gMids.clear();
    lo = hi = eye;
    for (const MeshBox& part : parts) {
        gMids.emplace_back(part.world * eng::Vec4((part.min + part.max) * 0.5f, 1.0f));
        lo = glm::min(lo, gMids.back());
        hi = glm::max(hi, gMids.back());
    }
}

// The share of gMids[from, to) that one of gReady hides; 0 for none.
float HiddenShare(size_t from, size_t to) {
    if (to <= from) return 0.0f;
    size_t hidden = 0;
    for (size_t i = from; i < to; ++i)
        for (const Ready& r : gReady)
            if (Crosses(r, gMids[i])) {
                ++hidden;
                break;
            }
    return static_cast<float>(hidden) / static_cast<float>(to - from);
}

// As Collect walks the meshes at or below `t`, each made ready into gReady where it may lie
// across the sight lines in [lo, hi]; the others are passed over before their inverse is asked
// for (a turning piece's would be worked out anew).
void ReadyOccluders(eng::Transform& t, uint32_t skip, bool root, const eng::Vec3& eye, float pad,
                    const eng::Vec3& lo, const eng::Vec3& hi) {
    if (!t.gameObject().activeSelf()) return;
    if (!root && (skip & (1u << t.gameObject().layer()))) return;
    auto* renderer = t.gameObject().GetComponent<eng::MeshRenderer>();
    auto* filter = t.gameObject().GetComponent<eng::MeshFilter>();
    const eng::Mat4& m = t.localToWorldMatrix();
    if (renderer && renderer->enabled() && filter && filter->sharedMesh &&
        std::abs(glm::determinant(m)) > 1e-12f) {
        Ready r;
        Grow(m, filter->sharedMesh->boundsMin, filter->sharedMesh->boundsMax, pad, r);
        if (MayMeet(m, r, lo, hi)) {
            SeenFrom(t.worldToLocalMatrix(), eye, r);
            gReady.push_back(r);
        }
    }
    for (eng::Transform* child : t.children()) ReadyOccluders(*child, skip, false, eye, pad, lo, hi);
}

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
    eng::Vec3 lo, hi;
    Sightlines(eye, parts, lo, hi);
    // Every occluder that may lie across them, made ready once for all the parts.
    gReady.clear();
    for (const MeshBox& b : occluders) {
        const Ready r = Prepare(b, eye, pad);
        if (MayMeet(b.world, r, lo, hi)) gReady.push_back(r);
    }
    return HiddenShare(0, gMids.size());
}

void HiddenFractionsBehind(const eng::Vec3& eye, const std::vector<MeshBox>& parts,
                           const std::vector<size_t>& ends, eng::GameObject& occluders,
                           uint32_t skipLayers, float pad, std::vector<float>& out) {
    out.clear();
    if (ends.empty()) return;
    eng::Vec3 lo, hi;
    Sightlines(eye, parts, lo, hi);
    // The occluders near any of the sight lines: those near none of one group's cannot hide it.
    gReady.clear();
    if (!parts.empty() && occluders.activeInHierarchy())
        ReadyOccluders(occluders.transform(), skipLayers, true, eye, pad, lo, hi);
    size_t from = 0;
    for (size_t end : ends) {
        end = std::min(end, gMids.size());
        out.push_back(HiddenShare(from, end));
        from = std::max(from, end);
    }
}

}  // namespace framing
