// The Bullet adapter's scene queries: rays, sphere casts and sphere overlaps. Bullet's broad
// phase finds the candidates; the narrow phase is ours (ShapeMath), on each collider's exact
// primitive, with ties broken by creation order.
#include "physics/BulletWorld.h"

#include <algorithm>
#include <limits>
#include <utility>
#include <vector>

#include "physics/BulletWorldImpl.h"

namespace eng::physics {
namespace {

// Caps the length of a cast, so an infinite maxDistance still gives a finite end point for the
// broad phase.
constexpr float kBigDistance = 1.0e6f;

}  // namespace

// Builds the world-space primitive anew on each call from the body's current transform and the
// collider's local pose, so nothing here can go stale when a body moves.
shapes::WorldShape BulletWorld::Impl::Shape(const ColliderRec& c) const {
    btTransform t = ColliderWorld(c);
    shapes::WorldShape s;
    s.center = Glm(t.getOrigin());
    glm::quat q = Glm(t.getRotation());
    s.axes = glm::mat3_cast(q);
    switch (c.desc.type) {
        case ShapeType::Sphere:
            s.kind = shapes::WorldShape::Sphere;
            s.radius = c.desc.radius;
            break;
        case ShapeType::Capsule: {
            s.kind = shapes::WorldShape::Capsule;
            s.radius = c.desc.radius;
            // The height includes both caps. Height 2 with radius 0.5 leaves a half segment of
            // 0.5; height 0.8 with radius 0.5 would give -0.1, so it is clamped to 0 and the
            // capsule becomes a sphere.
            float half = std::max(c.desc.height * 0.5f - c.desc.radius, 0.0f);
            glm::vec3 axis = s.axes[glm::clamp(c.desc.direction, 0, 2)];
            s.p0 = s.center - axis * half;
            s.p1 = s.center + axis * half;
            break;
        }
        case ShapeType::Box:
        default:
            s.kind = shapes::WorldShape::Box;
            s.halfExtents = c.desc.halfExtents;
            break;
    }
    return s;
}

// The layer and trigger tests come first, so the caller's callback runs only for colliders that
// pass both. Without a callback, those colliders are all accepted.
bool BulletWorld::Impl::Passes(const ColliderRec& c, const QueryFilter& f) const {
    if (!((f.layerMask >> c.layer) & 1u)) return false;
    if (c.trigger && !f.hitTriggers) return false;
    return !f.accept || f.accept(c.user, f.context);
}

// Calls fn(collider slot) for every collider behind a Bullet object.
template <class F>
void BulletWorld::Impl::ForEachCollider(const btCollisionObject* o, F&& fn) const {
    auto* rec = static_cast<const ObjRec*>(o->getUserPointer());
    if (!rec) return;
    if (rec->kind == ObjRec::kCollider) {
        fn(rec->index);
    } else {
        // Only the solid parts are walked here. A body's triggers have Bullet objects of their own
        // and arrive through the branch above.
        for (uint32_t p : BodyAt(rec->index).parts) fn(p);
    }
}

namespace {

// Broad-phase visitor for rays and sweeps: the narrow phase is ours (ShapeMath).
struct RayVisitor : btBroadphaseRayCallback {
    const BulletWorld::Impl* w;
    const QueryFilter* filter;
    glm::vec3 origin, dir;
    float radius;  // 0: a ray
    float best;
    // Starting at the largest value lets a hit at exactly the full cast distance win the tie
    // against the initial best.
    uint64_t bestSerial = std::numeric_limits<uint64_t>::max();
    // Stays 0 when nothing was hit, since slot 0 is never used; the callers test for that.
    uint32_t bestSlot = 0;
    glm::vec3 bestNormal{0.0f};

    bool process(const btBroadphaseProxy* proxy) override;
};

}  // namespace

// Keeps the nearest accepted collider over all the proxies the broad phase reports. They arrive in
// no useful order, so each one is compared with the best so far.
bool RayVisitor::process(const btBroadphaseProxy* proxy) {
    const auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    w->ForEachCollider(o, [&](uint32_t slot) {
        const ColliderRec& c = w->ColliderAt(slot);
        if (!w->Passes(c, *filter)) return;
        shapes::WorldShape s = w->Shape(c);
        float t;
        glm::vec3 n(0.0f);
        if (radius > 0.0f) {
            // A sphere that already overlaps at the start counts as a hit at distance 0, so it
            // beats anything further along the sweep.
            if (shapes::OverlapsSphere(s, origin, radius)) {
                t = 0.0f;
            } else if (!shapes::SweptSphere(s, origin, dir, radius, t)) {
                return;
            }
        } else if (!shapes::Ray(s, origin, dir, t, n)) {
            return;
        }
        // On equal distances the lower serial wins, whatever the visiting order: if serial 9 is
        // found at 3.0 and then serial 4 at 3.0, serial 4 replaces it.
        if (t > best || (t == best && c.serial > bestSerial)) return;
        best = t;
        bestSerial = c.serial;
        bestSlot = slot;
        bestNormal = n;
    });
    return true;
}

namespace {
// Fills the fields Bullet's ray-against-box test reads. A zero component gets a huge inverse
// instead of a division by zero: direction (0, -1, 0) gives inverses (large, -1, large) and signs
// (0, 1, 0).
void SetupRay(btBroadphaseRayCallback& cb, const glm::vec3& d, float length) {
    for (int i = 0; i < 3; ++i) {
        cb.m_rayDirectionInverse[i] = d[i] == 0.0f ? btScalar(BT_LARGE_FLOAT) : 1.0f / d[i];
        cb.m_signs[i] = cb.m_rayDirectionInverse[i] < 0.0f;
    }
    cb.m_lambda_max = length;
}
}  // namespace

namespace {
// Sweeps a sphere of `radius` (0: a ray) from `origin` along the unit `dir`; the nearest collider
// the filter takes is left in `v`.
void Sweep(const BulletWorld::Impl& w, const QueryFilter& filter, const glm::vec3& origin,
           const glm::vec3& dir, float radius, float maxDistance, RayVisitor& v) {
    // Both calls must come before the ray test: bodies created since the last step are not in the
    // broad phase yet, and stale boxes would hide colliders that have moved.
    w.AddPending();
    w.EnsureAabbs();
    const float dist = std::min(maxDistance, kBigDistance);
    v.w = &w;
    v.filter = &filter;
    v.origin = origin;
    v.dir = dir;
    v.radius = radius;
    // Starting from the cast length rejects hits beyond it without a separate check.
    v.best = dist;
    SetupRay(v, v.dir, dist);
    const btVector3 ext(radius, radius, radius);
    // The extents grow the tested boxes by the radius, so a sphere that only grazes a collider
    // still finds it as a candidate. For a ray they are zero.
    w.parts.broadphase->rayTest(Bt(origin), Bt(origin + v.dir * dist), v, -ext, ext);
}
}  // namespace

bool BulletWorld::Raycast(const glm::vec3& origin, const glm::vec3& direction, float maxDistance,
                          const QueryFilter& filter, QueryHit& hit) const {
    const Impl& w = *impl_;
    float len = glm::length(direction);
    // The negated comparison also turns away a NaN distance.
    if (len <= 0.0f || !(maxDistance > 0.0f)) return false;
    if (TraceOp* op = w.Record(TraceOp::Kind::Raycast)) {
        op->pose.position = origin;
        op->v = direction;
        op->x = maxDistance;
        op->mask = filter.layerMask & filter.callerMask;
        op->flag = filter.hitTriggers;
    }
    RayVisitor v;
    // Dividing by the length keeps distances in world units: direction (0, 0, 2) with maxDistance
    // 5 reaches 5 units, not 10.
    Sweep(w, filter, origin, direction / len, 0.0f, maxDistance, v);
    if (v.bestSlot == 0) return false;
    const ColliderRec& c = w.ColliderAt(v.bestSlot);
    hit.collider = w.IdOf(v.bestSlot);
    hit.user = c.user;
    hit.distance = v.best;
    hit.point = origin + v.dir * v.best;
    hit.normal = v.bestNormal;
    return true;
}

bool BulletWorld::SphereCast(const glm::vec3& origin, float radius, const glm::vec3& direction,
                             float maxDistance, const QueryFilter& filter, QueryHit& hit) const {
    const Impl& w = *impl_;
    float len = glm::length(direction);
    // A maxDistance of 0 is allowed here, unlike in Raycast, and can still report a collider the
    // sphere overlaps at its start.
    if (len <= 0.0f || !(maxDistance >= 0.0f) || !(radius > 0.0f)) return false;
    if (TraceOp* op = w.Record(TraceOp::Kind::SphereCast)) {
        op->pose.position = origin;
        op->v = direction;
        op->x = maxDistance;
        op->y = radius;
        op->mask = filter.layerMask & filter.callerMask;
        op->flag = filter.hitTriggers;
    }
    RayVisitor v;
    Sweep(w, filter, origin, direction / len, radius, maxDistance, v);
    if (v.bestSlot == 0) return false;
    const ColliderRec& c = w.ColliderAt(v.bestSlot);
    glm::vec3 centre = origin + v.dir * v.best;
    // The sweep yields only a distance, so the contact point and normal are worked out from where
    // the sphere's centre stopped.
    glm::vec3 p = shapes::ClosestPoint(w.Shape(c), centre);
    glm::vec3 n = centre - p;
    float nl = glm::length(n);
    hit.collider = w.IdOf(v.bestSlot);
    hit.user = c.user;
    hit.distance = v.best;
    hit.point = p;
    // When the centre lies on the closest point there is no direction to normalize, so the normal
    // faces back along the sweep.
    hit.normal = nl > 1e-6f ? n / nl : -v.dir;
    return true;
}

namespace {
struct AabbVisitor : btBroadphaseAabbCallback {
    const BulletWorld::Impl* w;
    const QueryFilter* filter;
    glm::vec3 center;
    float radius;
    std::vector<std::pair<uint64_t, ColliderId>>* out;
    bool process(const btBroadphaseProxy* proxy) override;
};
}  // namespace

bool AabbVisitor::process(const btBroadphaseProxy* proxy) {
    const auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    w->ForEachCollider(o, [&](uint32_t slot) {
        const ColliderRec& c = w->ColliderAt(slot);
        if (!w->Passes(c, *filter)) return;
        // The broad phase compares boxes only, so a collider near a corner of the query box can
        // still be out of the sphere's reach.
        if (shapes::OverlapsSphere(w->Shape(c), center, radius))
            out->emplace_back(c.serial, w->IdOf(slot));
    });
    return true;
}

void BulletWorld::OverlapSphere(const glm::vec3& center, float radius, const QueryFilter& filter,
                                std::vector<ColliderId>& out) const {
    const Impl& w = *impl_;
    // Cleared before the radius check, so a negative or NaN radius leaves an empty result, not the
    // caller's old one.
    out.clear();
    if (!(radius >= 0.0f)) return;
    if (TraceOp* op = w.Record(TraceOp::Kind::OverlapSphere)) {
        op->pose.position = center;
        op->y = radius;
        op->mask = filter.layerMask & filter.callerMask;
        op->flag = filter.hitTriggers;
    }
    w.AddPending();
    w.EnsureAabbs();
    // The scratch list belongs to the world and is reused to keep its capacity, so a filter
    // callback must not start another OverlapSphere on the same world.
    w.overlapScratch.clear();
    AabbVisitor v;
    v.w = &w;
    v.filter = &filter;
    v.center = center;
    v.radius = radius;
    v.out = &w.overlapScratch;
    btVector3 ext(radius, radius, radius);
    w.parts.broadphase->aabbTest(Bt(center) - ext, Bt(center) + ext, v);
    // The broad phase's visiting order depends on its tree; sorting by serial returns the
    // colliders in creation order.
    std::sort(w.overlapScratch.begin(), w.overlapScratch.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& e : w.overlapScratch) out.push_back(e.second);
}

}  // namespace eng::physics
