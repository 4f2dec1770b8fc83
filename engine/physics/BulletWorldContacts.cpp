// The Bullet adapter's contacts and trigger entries: after each step, the pairs that started
// touching, read from Bullet's manifolds in an order that depends only on creation order; and
// the bodies woken when a static collider under them moves.
#include "physics/BulletWorld.h"

#include <algorithm>
#include <utility>

#include "physics/BulletWorldImpl.h"

namespace eng::physics {

// Bodies resting on a static collider that moved would sleep on in mid-air: wake them.
void BulletWorld::Impl::WakeOnMovedStatics() {
    if (movedStatics.empty()) return;
    int n = parts.dispatcher->getNumManifolds();
    for (int i = 0; i < n; ++i) {
        btPersistentManifold* m = parts.dispatcher->getManifoldByIndexInternal(i);
        auto* ra = static_cast<const ObjRec*>(m->getBody0()->getUserPointer());
        auto* rb = static_cast<const ObjRec*>(m->getBody1()->getUserPointer());
        if (!ra || !rb) continue;
        const ObjRec* still = nullptr;
        const btCollisionObject* other = nullptr;
        if (ra->kind == ObjRec::kCollider && ra->owner == 0 && ColliderAt(ra->index).moved) {
            still = ra;
            other = m->getBody1();
        } else if (rb->kind == ObjRec::kCollider && rb->owner == 0 && ColliderAt(rb->index).moved) {
            still = rb;
            other = m->getBody0();
        }
        if (still && other->getActivationState() == ISLAND_SLEEPING)
            const_cast<btCollisionObject*>(other)->activate(true);
    }
    for (uint32_t slot : movedStatics)
        if (colliders.items[slot]->live) ColliderAt(slot).moved = false;
    movedStatics.clear();
}

uint32_t BulletWorld::Impl::Resolve(const btCollisionObject* o, int childIndex) const {
    auto* rec = static_cast<const ObjRec*>(o->getUserPointer());
    if (!rec) return 0;
    if (rec->kind == ObjRec::kCollider) return rec->index;
    const BodyRec& b = BodyAt(rec->index);
    if (b.direct) return b.parts.empty() ? 0 : b.parts[0];
    if (childIndex < 0 || childIndex >= static_cast<int>(b.parts.size())) return 0;
    return b.parts[childIndex];
}

glm::vec3 BulletWorld::Impl::VelocityBefore(const ColliderRec& c) const {
    return c.body ? BodyAt(c.body).velocityBefore : glm::vec3(0.0f);
}

void BulletWorld::Impl::CollectContacts() {
    // Pass 1: one small key per point Bullet keeps, sorted; only new pairs read the points
    // again. A pair touches when a point is at distance <= 0 (as the step's collision detection
    // found it), or when the solver pushed on it in the step: a body about to reach a surface
    // within the step is stopped at it from a point still a little apart, and that is the touch,
    // at the step of the impact. Once touching a pair stays so while Bullet keeps a point for it
    // (within its contact-breaking distance): a body settling on a floor ends some steps a hair
    // above it, and that is not a new touch each time.
    raw.clear();
    int n = parts.dispatcher->getNumManifolds();
    for (int i = 0; i < n; ++i) {
        btPersistentManifold* m = parts.dispatcher->getManifoldByIndexInternal(i);
        int count = m->getNumContacts();
        if (count == 0) continue;
        auto* ra = static_cast<const ObjRec*>(m->getBody0()->getUserPointer());
        auto* rb = static_cast<const ObjRec*>(m->getBody1()->getUserPointer());
        if (!ra || !rb) continue;
        bool trigger = ra->trigger || rb->trigger;
        if (trigger ? (ra->owner == 0 && rb->owner == 0) : !(ra->dynamic || rb->dynamic)) continue;
        for (int j = 0; j < count; ++j) {
            const btManifoldPoint& p = m->getContactPoint(j);
            uint32_t ca = ra->single, cb = rb->single;
            uint64_t sa = ra->singleSerial, sb = rb->singleSerial;
            if (ca == 0) {
                ca = Resolve(m->getBody0(), p.m_index0);
                if (ca == 0) continue;
                sa = ColliderAt(ca).serial;
            }
            if (cb == 0) {
                cb = Resolve(m->getBody1(), p.m_index1);
                if (cb == 0) continue;
                sb = ColliderAt(cb).serial;
            }
            RawPoint r;
            r.swapped = sa > sb;
            if (r.swapped) {
                std::swap(sa, sb);
                std::swap(ca, cb);
            }
            r.key = (sa << 32) | sb;
            r.manifold = static_cast<uint32_t>(i);
            r.point = static_cast<uint16_t>(j);
            r.trigger = trigger;
            r.touch = p.getDistance() <= 0 || p.getAppliedImpulse() > 0;
            r.ca = ca;
            r.cb = cb;
            raw.push_back(r);
        }
    }
    std::sort(raw.begin(), raw.end(), [](const RawPoint& x, const RawPoint& y) {
        if (x.key != y.key) return x.key < y.key;
        if (x.manifold != y.manifold) return x.manifold < y.manifold;
        return x.point < y.point;
    });

    touching.clear();
    newContacts.clear();
    newTriggers.clear();
    points.clear();
    size_t prev = 0;
    for (size_t i = 0; i < raw.size();) {
        size_t end = i + 1;
        bool touch = raw[i].touch;
        while (end < raw.size() && raw[end].key == raw[i].key) touch |= raw[end++].touch;
        uint64_t key = raw[i].key;
        while (prev < previous.size() && previous[prev] < key) ++prev;
        bool known = prev < previous.size() && previous[prev] == key;
        if (!touch && !known) {
            i = end;
            continue;
        }
        touching.push_back(key);
        if (!known) {
            const ColliderRec& a = ColliderAt(raw[i].ca);
            const ColliderRec& b = ColliderAt(raw[i].cb);
            if (raw[i].trigger) {
                newTriggers.push_back(
                    TriggerEvent{IdOf(raw[i].ca), IdOf(raw[i].cb), a.user, b.user});
            } else {
                ContactEvent e;
                e.a = IdOf(raw[i].ca);
                e.b = IdOf(raw[i].cb);
                e.userA = a.user;
                e.userB = b.user;
                e.relativeVelocity = VelocityBefore(a) - VelocityBefore(b);
                e.firstPoint = static_cast<uint32_t>(points.size());
                for (size_t k = i; k < end; ++k) {
                    if (!raw[k].touch) continue;
                    const btManifoldPoint& p =
                        parts.dispatcher
                            ->getManifoldByIndexInternal(static_cast<int>(raw[k].manifold))
                            ->getContactPoint(raw[k].point);
                    ContactPointData d;
                    d.point = Glm((p.getPositionWorldOnA() + p.getPositionWorldOnB()) * 0.5f);
                    // Bullet's normal points from body1 towards body0; ours from b towards a.
                    d.normal = Glm(p.m_normalWorldOnB) * (raw[k].swapped ? -1.0f : 1.0f);
                    d.separation = p.getDistance();
                    points.push_back(d);
                }
                e.pointCount = static_cast<uint32_t>(points.size()) - e.firstPoint;
                newContacts.push_back(e);
            }
        }
        i = end;
    }
    std::swap(touching, previous);
}

std::span<const ContactEvent> BulletWorld::NewContacts() const {
    return impl_->newContacts;
}
std::span<const ContactPointData> BulletWorld::ContactPoints() const {
    return impl_->points;
}
std::span<const TriggerEvent> BulletWorld::NewTriggers() const {
    return impl_->newTriggers;
}

}  // namespace eng::physics
