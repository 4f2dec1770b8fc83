// The Bullet adapter. Bullet types stay in this file and in the calls it shares (BulletCalls.h).
#include "physics/BulletWorld.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

#include "physics/BulletCalls.h"
#include "physics/BulletMemory.h"
#include "physics/BulletTrace.h"
#include "physics/ShapeMath.h"

namespace eng::physics {
namespace {

constexpr float kBigDistance = 1.0e6f;
constexpr int kLayers = 32;

using bullet::Bt;

glm::vec3 Glm(const btVector3& v) {
    return glm::vec3(v.x(), v.y(), v.z());
}
glm::quat Glm(const btQuaternion& q) {
    return glm::quat(q.w(), q.x(), q.y(), q.z());
}
Pose Glm(const btTransform& t) {
    return Pose{Glm(t.getOrigin()), Glm(t.getRotation())};
}

// What the user pointer of every Bullet object points at: enough for filtering and for
// finding our collider at a contact.
struct ObjRec {
    enum Kind : uint8_t { kBody, kCollider } kind = kBody;
    uint32_t index = 0;  // body or collider slot
    uint32_t owner = 0;  // body slot, 0 for a static collider
    int layer = 0;
    bool dynamic = false;
    bool trigger = false;
    bool solid = false;         // has a shape that takes part in contacts
    uint32_t single = 0;        // the one collider behind this object (a collider, a direct body)
    uint64_t singleSerial = 0;  // that collider's serial
};

struct BodyRec {
    uint32_t generation = 1;
    bool live = false;
    uint64_t serial = 0;
    std::unique_ptr<btRigidBody> rb;
    std::unique_ptr<btCompoundShape> compound;
    std::vector<uint32_t> parts;  // collider slots in compound child order
    // One part at the body's origin is the body's shape itself: Bullet's compound algorithms
    // allocate whenever a new pair starts, plain shapes never do.
    bool direct = false;
    // Bodies join the Bullet world at the next step or query, with their colliders, so that a
    // new body is inserted once (insertion order is part of what makes runs repeat).
    bool inWorld = false;
    std::vector<uint32_t> triggers;
    std::vector<uint32_t> joints;
    float mass = 1, drag = 0, angularDrag = 0.05f;
    bool useGravity = true, kinematic = false;
    uint32_t constraints = 0;
    uint64_t user = 0;
    glm::vec3 force{0.0f}, torque{0.0f}, angularAcceleration{0.0f};
    bool hasForces = false;
    bool hasTarget = false;
    btTransform moveFrom = btTransform::getIdentity(), moveTo = btTransform::getIdentity();
    glm::vec3 velocityBefore{0.0f};
    float dampingStep = -1.0f;
    ObjRec rec;
    uint32_t traceId = 0;

    /// Back to a fresh record, keeping the lists' capacity.
    void Reset() {
        std::vector<uint32_t> p = std::move(parts), t = std::move(triggers), j = std::move(joints);
        *this = BodyRec{};
        p.clear();
        t.clear();
        j.clear();
        parts = std::move(p);
        triggers = std::move(t);
        joints = std::move(j);
    }
};

struct ColliderRec {
    uint32_t generation = 1;
    bool live = false;
    uint64_t serial = 0;
    uint32_t body = 0;
    ShapeDesc desc;
    Pose pose;
    bool trigger = false;
    int layer = 0;
    uint64_t user = 0;
    std::unique_ptr<btCollisionShape> shape;
    std::unique_ptr<btCollisionObject> object;  // own object: static collider or trigger
    int child = -1;                             // compound child index of a solid part
    bool moved = false;                         // a static collider moved since the last step
    ObjRec rec;
    uint32_t traceId = 0;

    void Reset() { *this = ColliderRec{}; }
};

struct JointRec {
    uint32_t generation = 1;
    bool live = false;
    uint64_t serial = 0;
    std::unique_ptr<btTypedConstraint> constraint;
    uint32_t a = 0, b = 0;
    uint32_t traceId = 0;

    void Reset() { *this = JointRec{}; }
};

template <class T>
struct Slots {
    std::vector<std::unique_ptr<T>> items;
    std::vector<uint32_t> freeList;
    int live = 0;
    Slots() { items.push_back(std::make_unique<T>()); }  // slot 0 is never used
    uint32_t Allocate() {
        uint32_t i;
        // The lowest free slot first, so slots (and the order walks over them take) depend
        // only on what lives now.
        if (!freeList.empty()) {
            std::pop_heap(freeList.begin(), freeList.end(), std::greater<uint32_t>());
            i = freeList.back();
            freeList.pop_back();
        } else {
            i = static_cast<uint32_t>(items.size());
            items.push_back(std::make_unique<T>());
            if (freeList.capacity() < items.capacity()) freeList.reserve(items.capacity());
        }
        items[i]->live = true;
        ++live;
        return i;
    }
    void Free(uint32_t i) {
        // Reset in place: a slot keeps its record (and the capacity of its lists).
        uint32_t gen = items[i]->generation + 1;
        items[i]->Reset();
        items[i]->generation = gen;
        freeList.push_back(i);
        std::push_heap(freeList.begin(), freeList.end(), std::greater<uint32_t>());
        --live;
    }
    T* Get(uint32_t index, uint32_t generation) const {
        if (index == 0 || index >= items.size()) return nullptr;
        T* t = items[index].get();
        return t->live && t->generation == generation ? t : nullptr;
    }
};

btCollisionShape* MakeShape(const ShapeDesc& d) {
    switch (d.type) {
        case ShapeType::Sphere:
            return new btSphereShape(std::max(d.radius, 1e-4f));
        case ShapeType::Capsule: {
            float r = std::max(d.radius, 1e-4f);
            float h = std::max(d.height - 2.0f * r, 0.0f);
            if (d.direction == 0) return new btCapsuleShapeX(r, h);
            if (d.direction == 2) return new btCapsuleShapeZ(r, h);
            return new btCapsuleShape(r, h);
        }
        case ShapeType::Box:
        default:
            return new btBoxShape(Bt(glm::max(d.halfExtents, glm::vec3(1e-4f))));
    }
}

// Decides which pairs of Bullet objects the broad phase keeps: layers, same owner, and
// whether the pair can ever matter (a dynamic side for contacts, a body for triggers).
struct PairFilter : btOverlapFilterCallback {
    const uint32_t* rows = nullptr;
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
        auto* o0 = static_cast<btCollisionObject*>(p0->m_clientObject);
        auto* o1 = static_cast<btCollisionObject*>(p1->m_clientObject);
        auto* a = static_cast<const ObjRec*>(o0->getUserPointer());
        auto* b = static_cast<const ObjRec*>(o1->getUserPointer());
        if (!a || !b || !a->solid || !b->solid) return false;
        if (a->owner != 0 && a->owner == b->owner) return false;
        if (!((rows[a->layer] >> b->layer) & 1u)) return false;
        if (a->trigger || b->trigger) return a->owner != 0 || b->owner != 0;
        return a->dynamic || b->dynamic;
    }
};

// Damping coefficient such that one fixed step of dt, in substeps of h, scales velocity
// by 1 / (1 + dt·drag); Bullet applies v·(1 − d)^h per substep.
float DampingFor(float drag, float dt) {
    if (drag <= 0.0f || dt <= 0.0f) return 0.0f;
    return glm::clamp(1.0f - std::pow(1.0f + dt * drag, -1.0f / dt), 0.0f, 1.0f);
}

bool IsIdentity(const Pose& p) {
    return glm::dot(p.position, p.position) < 1e-12f && std::abs(p.rotation.w) > 1.0f - 1e-7f;
}

// A touching point: the pair's key (the two collider serials, lower first) and where the
// point is in the dispatcher's manifolds.
struct RawPoint {
    uint64_t key;
    uint32_t manifold;
    uint16_t point;
    bool swapped;  // the pair's first collider is the manifold's body1
    bool trigger;
    bool touch;  // at distance <= 0, or pushed on in the step
    uint32_t ca, cb;
};

}  // namespace

struct BulletWorld::Impl {
    WorldSettings settings;
    uint32_t rows[kLayers];
    PairFilter filter;
    btEmptyShape emptyShape;

    bullet::WorldParts parts;
    // The world of `parts`, named for the many calls on it.
    btDiscreteDynamicsWorld* world = nullptr;

    Slots<BodyRec> bodies;
    Slots<ColliderRec> colliders;
    Slots<JointRec> joints;
    uint64_t nextSerial = 1;
    float lastStep = 0.02f;
    mutable bool aabbsStale = false;

    // Joints in the order they are projected after each substep; remade when joints change.
    std::vector<btTypedConstraint*> projection;
    std::vector<const JointRec*> projectionScratch;
    bool projectionStale = false;

    void ProjectJoints() {
        if (!settings.projectJoints) return;
        if (projectionStale) {
            projectionStale = false;
            // Creation order first: the same joints give the same order in every world.
            std::vector<const JointRec*>& live = projectionScratch;
            live.clear();
            for (const auto& j : joints.items)
                if (j->live) live.push_back(j.get());
            std::sort(live.begin(), live.end(),
                      [](const JointRec* x, const JointRec* y) { return x->serial < y->serial; });
            projection.clear();
            for (const JointRec* j : live) projection.push_back(j->constraint.get());
            bullet::ProjectionOrder(projection);
        }
        for (btTypedConstraint* c : projection) bullet::ProjectJoint(*c);
    }

    std::vector<RawPoint> raw;
    std::vector<uint64_t> touching, previous;
    std::vector<ContactEvent> newContacts;
    std::vector<ContactPointData> points;
    std::vector<TriggerEvent> newTriggers;
    mutable std::vector<std::pair<uint64_t, ColliderId>> overlapScratch;
    BulletTrace* trace = nullptr;

    /// A new op in the trace, or null when none is recorded.
    TraceOp* Record(TraceOp::Kind kind) const {
        if (!trace) return nullptr;
        TraceOp& op = trace->ops.emplace_back();
        op.kind = kind;
        return &op;
    }
    TraceOp* RecordBody(TraceOp::Kind kind, const BodyRec& b) const {
        TraceOp* op = Record(kind);
        if (op) op->body = b.traceId;
        return op;
    }
    TraceOp* RecordCollider(TraceOp::Kind kind, const ColliderRec& c) const {
        TraceOp* op = Record(kind);
        if (op) op->collider = c.traceId;
        return op;
    }
    /// A new joint in the trace: its description, with the bodies named by their trace ids.
    template <class Desc>
    void RecordJoint(TraceOp::Kind kind, JointId id, const BodyRec& a, const BodyRec* b,
                     const Desc& d, std::vector<Desc> BulletTrace::*list) {
        TraceOp* op = Record(kind);
        if (!op) return;
        joints.items[id.index]->traceId = op->joint = ++trace->jointCount;
        op->index = static_cast<uint32_t>((trace->*list).size());
        Desc copy = d;
        copy.body = BodyId{a.traceId, 0};
        copy.connected = BodyId{b ? b->traceId : 0, 0};
        (trace->*list).push_back(copy);
    }

    explicit Impl(const WorldSettings& s) : settings(s) {
        std::fill(std::begin(rows), std::end(rows), 0xffffffffu);
        filter.rows = rows;
        CreateWorld();
        raw.reserve(1024);
        special.reserve(64);
        movedStatics.reserve(64);
        touching.reserve(128);
        previous.reserve(128);
        newContacts.reserve(64);
        points.reserve(256);
        newTriggers.reserve(64);
        overlapScratch.reserve(64);
    }

    ~Impl() { DestroyWorld(); }

    void CreateWorld() {
        parts.Create(settings, &filter);
        world = parts.world.get();
    }

    void DestroyWorld() {
        if (!world) return;
        for (auto& j : joints.items)
            if (j->live && j->constraint) world->removeConstraint(j->constraint.get());
        for (auto& c : colliders.items)
            if (c->live && c->object) world->removeCollisionObject(c->object.get());
        for (auto& b : bodies.items)
            if (b->live && b->rb) RemoveBodyFromWorld(*b);
        parts.Release();
        world = nullptr;
    }

    BodyRec* Body(BodyId id) const { return bodies.Get(id.index, id.generation); }
    ColliderRec* Collider(ColliderId id) const { return colliders.Get(id.index, id.generation); }
    BodyRec& BodyAt(uint32_t i) const { return *bodies.items[i]; }
    ColliderRec& ColliderAt(uint32_t i) const { return *colliders.items[i]; }
    ColliderId IdOf(uint32_t i) const { return ColliderId{i, colliders.items[i]->generation}; }

    void AddBodyToWorld(BodyRec& b) {
        world->addRigidBody(b.rb.get(), -1, -1);
        b.inWorld = true;
    }
    void RemoveBodyFromWorld(BodyRec& b) {
        if (b.inWorld) world->removeRigidBody(b.rb.get());
        b.inWorld = false;
    }
    std::vector<uint32_t> pendingAdds;
    std::vector<uint32_t> special;
    std::vector<uint32_t> movedStatics;

    // Bodies resting on a static collider that moved would sleep on in mid-air: wake them.
    void WakeOnMovedStatics() {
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
            } else if (rb->kind == ObjRec::kCollider && rb->owner == 0 &&
                       ColliderAt(rb->index).moved) {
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
    void AddPending() const {
        if (pendingAdds.empty()) return;
        auto& self = const_cast<Impl&>(*this);
        for (uint32_t slot : self.pendingAdds) {
            BodyRec& b = self.BodyAt(slot);
            if (b.live && !b.inWorld) {
                self.AddBodyToWorld(b);
                if (!b.kinematic) self.ApplyGravity(b);
            }
        }
        self.pendingAdds.clear();
    }
    void AddObjectToWorld(ColliderRec& c) {
        world->addCollisionObject(c.object.get(), -1, -1);
        if (c.body == 0) c.object->setActivationState(ISLAND_SLEEPING);
    }

    bool UpdateAabb(btCollisionObject* o) { return bullet::UpdateAabbIfChanged(*world, o); }

    void Refresh(btCollisionObject* o) {
        if (o->getBroadphaseHandle()) world->refreshBroadphaseProxy(o);
    }
    void RefreshBody(BodyRec& b) {
        Refresh(b.rb.get());
        for (uint32_t t : b.triggers) Refresh(ColliderAt(t).object.get());
    }

    void ApplyMass(BodyRec& b) { bullet::ApplyMass(*b.rb, b.kinematic, b.mass, !b.parts.empty()); }
    void ApplyGravity(BodyRec& b) { bullet::ApplyGravity(*b.rb, b.useGravity, settings.gravity); }
    void ApplyConstraints(BodyRec& b) { bullet::ApplyFreezes(*b.rb, b.constraints); }

    void ApplyKinematicState(BodyRec& b) {
        btRigidBody& rb = *b.rb;
        ApplyMass(b);
        b.rec.dynamic = !b.kinematic;
        for (uint32_t t : b.triggers) ColliderAt(t).rec.dynamic = !b.kinematic;
        if (b.kinematic) {
            bullet::HaltForKinematic(rb);
            b.force = b.torque = b.angularAcceleration = glm::vec3(0.0f);
            b.hasForces = false;
        } else {
            b.hasTarget = false;
            ApplyGravity(b);
            bullet::WakeDynamic(rb);
        }
    }

    // Rebuilds a body's collision shape after its parts changed.
    void ShapeChanged(BodyRec& b) {
        bool wasIn = b.inWorld;
        RemoveBodyFromWorld(b);
        b.compound->recalculateLocalAabb();
        b.direct = b.parts.size() == 1 && IsIdentity(ColliderAt(b.parts[0]).pose);
        btCollisionShape* shape = &emptyShape;
        if (b.direct)
            shape = ColliderAt(b.parts[0]).shape.get();
        else if (!b.parts.empty())
            shape = b.compound.get();
        b.rb->setCollisionShape(shape);
        b.rec.single = b.direct ? b.parts[0] : 0;
        b.rec.singleSerial = b.direct ? ColliderAt(b.parts[0]).serial : 0;
        b.rec.solid = !b.parts.empty();
        ApplyMass(b);
        if (wasIn) {
            AddBodyToWorld(b);
            if (!b.kinematic) ApplyGravity(b);
        }
    }

    btTransform ColliderWorld(const ColliderRec& c) const {
        if (c.body == 0) return Bt(c.pose);
        return BodyAt(c.body).rb->getWorldTransform() * Bt(c.pose);
    }

    void PlaceTriggers(BodyRec& b, bool updateAabb) {
        for (uint32_t t : b.triggers) {
            ColliderRec& c = ColliderAt(t);
            c.object->setWorldTransform(ColliderWorld(c));
            if (updateAabb) world->updateSingleAabb(c.object.get());
        }
    }

    shapes::WorldShape Shape(const ColliderRec& c) const {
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

    void EnsureAabbs() const {
        if (!aabbsStale) return;
        world->updateAabbs();
        aabbsStale = false;
    }

    bool Passes(const ColliderRec& c, const QueryFilter& f) const {
        if (!((f.layerMask >> c.layer) & 1u)) return false;
        if (c.trigger && !f.hitTriggers) return false;
        return !f.accept || f.accept(c.user, f.context);
    }

    // Calls fn(collider slot) for every collider behind a Bullet object.
    template <class F>
    void ForEachCollider(const btCollisionObject* o, F&& fn) const {
        auto* rec = static_cast<const ObjRec*>(o->getUserPointer());
        if (!rec) return;
        if (rec->kind == ObjRec::kCollider) {
            fn(rec->index);
        } else {
            for (uint32_t p : BodyAt(rec->index).parts) fn(p);
        }
    }

    uint32_t Resolve(const btCollisionObject* o, int childIndex) const {
        auto* rec = static_cast<const ObjRec*>(o->getUserPointer());
        if (!rec) return 0;
        if (rec->kind == ObjRec::kCollider) return rec->index;
        const BodyRec& b = BodyAt(rec->index);
        if (b.direct) return b.parts.empty() ? 0 : b.parts[0];
        if (childIndex < 0 || childIndex >= static_cast<int>(b.parts.size())) return 0;
        return b.parts[childIndex];
    }

    glm::vec3 VelocityBefore(const ColliderRec& c) const {
        return c.body ? BodyAt(c.body).velocityBefore : glm::vec3(0.0f);
    }

    void CollectContacts();
    void DestroyColliderAt(uint32_t slot);
    void DestroyJointAt(uint32_t slot);
    /// Adds a made constraint between body a (id ida) and b (id idb, or none) to the world.
    JointId AddJoint(BodyRec& a, BodyRec* b, BodyId ida, BodyId idb,
                     std::unique_ptr<btTypedConstraint> constraint);
};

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
                        parts.dispatcher->getManifoldByIndexInternal(static_cast<int>(raw[k].manifold))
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

void BulletWorld::Impl::DestroyColliderAt(uint32_t slot) {
    ColliderRec& c = ColliderAt(slot);
    if (c.object) {
        world->removeCollisionObject(c.object.get());
        if (c.body) {
            auto& t = BodyAt(c.body).triggers;
            t.erase(std::find(t.begin(), t.end(), slot));
        }
    } else if (c.body) {
        BodyRec& b = BodyAt(c.body);
        int idx = c.child;
        b.compound->removeChildShapeByIndex(idx);  // moves the last child into idx
        b.parts[idx] = b.parts.back();
        b.parts.pop_back();
        if (idx < static_cast<int>(b.parts.size())) ColliderAt(b.parts[idx]).child = idx;
        ShapeChanged(b);
    }
    colliders.Free(slot);
}

JointId BulletWorld::Impl::AddJoint(BodyRec& a, BodyRec* b, BodyId ida, BodyId idb,
                                   std::unique_ptr<btTypedConstraint> constraint) {
    uint32_t slot = joints.Allocate();
    JointRec& j = *joints.items[slot];
    j.serial = nextSerial++;
    j.a = ida.index;
    j.b = b ? idb.index : 0;
    j.constraint = std::move(constraint);
    world->addConstraint(j.constraint.get(), true);
    projectionStale = true;
    a.joints.push_back(slot);
    if (b) b->joints.push_back(slot);
    return JointId{slot, j.generation};
}

void BulletWorld::Impl::DestroyJointAt(uint32_t slot) {
    JointRec& j = *joints.items[slot];
    world->removeConstraint(j.constraint.get());
    projectionStale = true;
    for (uint32_t bi : {j.a, j.b}) {
        if (bi == 0) continue;
        auto& list = BodyAt(bi).joints;
        auto it = std::find(list.begin(), list.end(), slot);
        if (it != list.end()) list.erase(it);
    }
    joints.Free(slot);
}

BulletWorld::BulletWorld(WorldSettings settings) : impl_(std::make_unique<Impl>(settings)) {
    (void)BulletMemory();  // links the allocator in, which installs itself before main
}
BulletWorld::~BulletWorld() = default;

BodyId BulletWorld::CreateBody(const BodyDesc& d) {
    Impl& w = *impl_;
    uint32_t slot = w.bodies.Allocate();
    BodyRec& b = w.BodyAt(slot);
    b.serial = w.nextSerial++;
    b.mass = d.mass;
    b.drag = d.drag;
    b.angularDrag = d.angularDrag;
    b.useGravity = d.useGravity;
    b.kinematic = d.kinematic;
    b.constraints = d.constraints;
    b.user = d.user;
    b.compound = std::make_unique<btCompoundShape>(false, 0);
    btRigidBody::btRigidBodyConstructionInfo ci(1.0f, nullptr, &w.emptyShape,
                                                btVector3(0.1f, 0.1f, 0.1f));
    b.rb = std::make_unique<btRigidBody>(ci);
    b.rb->setWorldTransform(Bt(d.pose));
    b.rb->setInterpolationWorldTransform(Bt(d.pose));
    b.rb->setSleepingThresholds(0.05f, 0.05f);
    b.rb->setFriction(d.friction);
    b.rec = ObjRec{ObjRec::kBody, slot,  slot, glm::clamp(d.layer, 0, kLayers - 1),
                   !d.kinematic,  false, false};
    b.rb->setUserPointer(&b.rec);
    w.ApplyConstraints(b);
    w.ApplyMass(b);
    w.ApplyKinematicState(b);
    w.pendingAdds.push_back(slot);
    if (TraceOp* op = w.Record(TraceOp::Kind::CreateBody)) {
        b.traceId = op->body = ++w.trace->bodyCount;
        op->index = static_cast<uint32_t>(w.trace->bodies.size());
        w.trace->bodies.push_back(d);
    }
    return BodyId{slot, b.generation};
}

void BulletWorld::DestroyBody(BodyId id) {
    Impl& w = *impl_;
    BodyRec* b = w.Body(id);
    if (!b) return;
    w.RecordBody(TraceOp::Kind::DestroyBody, *b);
    while (!b->joints.empty()) w.DestroyJointAt(b->joints.back());
    while (!b->triggers.empty()) w.DestroyColliderAt(b->triggers.back());
    // Parts go with the body, without rebuilding the compound for each.
    w.RemoveBodyFromWorld(*b);
    for (uint32_t p : b->parts) w.colliders.Free(p);
    w.bodies.Free(id.index);
}

bool BulletWorld::IsAlive(BodyId id) const {
    return impl_->Body(id) != nullptr;
}

Pose BulletWorld::BodyPose(BodyId id) const {
    BodyRec* b = impl_->Body(id);
    if (!b) return {};
    return Glm(b->hasTarget ? b->moveTo : b->rb->getWorldTransform());
}

void BulletWorld::SetBodyPose(BodyId id, const Pose& pose) {
    Impl& w = *impl_;
    BodyRec* b = w.Body(id);
    if (!b) return;
    if (TraceOp* op = w.RecordBody(TraceOp::Kind::SetBodyPose, *b)) op->pose = pose;
    btTransform t = Bt(pose);
    b->rb->setWorldTransform(t);
    b->rb->setInterpolationWorldTransform(t);
    b->hasTarget = false;
    if (!b->kinematic) b->rb->activate(true);
    if (b->inWorld) w.world->updateSingleAabb(b->rb.get());
    w.PlaceTriggers(*b, true);
}

void BulletWorld::MoveKinematic(BodyId id, const Pose& pose) {
    BodyRec* b = impl_->Body(id);
    if (!b) return;
    if (!b->kinematic) {
        SetBodyPose(id, pose);
        return;
    }
    if (TraceOp* op = impl_->RecordBody(TraceOp::Kind::MoveKinematic, *b)) op->pose = pose;
    if (!b->hasTarget) b->moveFrom = b->rb->getWorldTransform();
    b->moveTo = Bt(pose);
    b->hasTarget = true;
}

glm::vec3 BulletWorld::Velocity(BodyId id) const {
    BodyRec* b = impl_->Body(id);
    return b ? Glm(b->rb->getLinearVelocity()) : glm::vec3(0.0f);
}

glm::vec3 BulletWorld::AngularVelocity(BodyId id) const {
    BodyRec* b = impl_->Body(id);
    return b ? Glm(b->rb->getAngularVelocity()) : glm::vec3(0.0f);
}

void BulletWorld::SetVelocity(BodyId id, const glm::vec3& v) {
    BodyRec* b = impl_->Body(id);
    if (!b || b->kinematic) return;
    if (TraceOp* op = impl_->RecordBody(TraceOp::Kind::SetVelocity, *b)) op->v = v;
    b->rb->setLinearVelocity(Bt(v) * b->rb->getLinearFactor());
    if (glm::dot(v, v) > 0) b->rb->activate(true);
}

void BulletWorld::SetAngularVelocity(BodyId id, const glm::vec3& v) {
    BodyRec* b = impl_->Body(id);
    if (!b || b->kinematic) return;
    if (TraceOp* op = impl_->RecordBody(TraceOp::Kind::SetAngularVelocity, *b)) op->v = v;
    b->rb->setAngularVelocity(Bt(v) * b->rb->getAngularFactor());
    if (glm::dot(v, v) > 0) b->rb->activate(true);
}

void BulletWorld::AddForce(BodyId id, const glm::vec3& v, ForceMode mode) {
    BodyRec* b = impl_->Body(id);
    if (!b || b->kinematic) return;
    if (TraceOp* op = impl_->RecordBody(TraceOp::Kind::AddForce, *b)) {
        op->v = v;
        op->mode = mode;
    }
    btRigidBody& rb = *b->rb;
    rb.activate(true);
    float m = std::max(b->mass, 1e-4f);
    switch (mode) {
        case ForceMode::Force:
            b->force += v;
            b->hasForces = true;
            break;
        case ForceMode::Acceleration:
            b->force += v * m;
            b->hasForces = true;
            break;
        case ForceMode::Impulse:
            rb.applyCentralImpulse(Bt(v));
            break;
        case ForceMode::VelocityChange:
            rb.applyCentralImpulse(Bt(v * m));
            break;
    }
}

void BulletWorld::AddTorque(BodyId id, const glm::vec3& v, ForceMode mode) {
    BodyRec* b = impl_->Body(id);
    if (!b || b->kinematic) return;
    if (TraceOp* op = impl_->RecordBody(TraceOp::Kind::AddTorque, *b)) {
        op->v = v;
        op->mode = mode;
    }
    btRigidBody& rb = *b->rb;
    rb.activate(true);
    switch (mode) {
        case ForceMode::Force:
            b->torque += v;
            b->hasForces = true;
            break;
        case ForceMode::Acceleration:
            b->angularAcceleration += v;
            b->hasForces = true;
            break;
        case ForceMode::Impulse:
            rb.applyTorqueImpulse(Bt(v));
            break;
        case ForceMode::VelocityChange:
            rb.setAngularVelocity(rb.getAngularVelocity() + Bt(v) * rb.getAngularFactor());
            break;
    }
}

void BulletWorld::SetKinematic(BodyId id, bool kinematic) {
    Impl& w = *impl_;
    BodyRec* b = w.Body(id);
    if (!b || b->kinematic == kinematic) return;
    if (TraceOp* op = w.RecordBody(TraceOp::Kind::SetKinematic, *b)) op->flag = kinematic;
    if (b->hasTarget) {  // a pending move is where the body is meant to be
        b->rb->setWorldTransform(b->moveTo);
        b->hasTarget = false;
    }
    b->kinematic = kinematic;
    w.ApplyKinematicState(*b);
    w.RefreshBody(*b);
}

bool BulletWorld::IsKinematic(BodyId id) const {
    BodyRec* b = impl_->Body(id);
    return b && b->kinematic;
}

void BulletWorld::SetMass(BodyId id, float mass) {
    BodyRec* b = impl_->Body(id);
    if (!b || b->mass == mass) return;
    if (TraceOp* op = impl_->RecordBody(TraceOp::Kind::SetMass, *b)) op->x = mass;
    b->mass = mass;
    impl_->ApplyMass(*b);
}

void BulletWorld::SetDrag(BodyId id, float drag, float angularDrag) {
    BodyRec* b = impl_->Body(id);
    if (!b) return;
    if (TraceOp* op = impl_->RecordBody(TraceOp::Kind::SetDrag, *b)) {
        op->x = drag;
        op->y = angularDrag;
    }
    b->drag = drag;
    b->angularDrag = angularDrag;
    b->dampingStep = -1.0f;
}

void BulletWorld::SetFriction(BodyId id, float friction) {
    if (BodyRec* b = impl_->Body(id)) b->rb->setFriction(friction);
}

void BulletWorld::SetUseGravity(BodyId id, bool useGravity) {
    BodyRec* b = impl_->Body(id);
    if (!b || b->useGravity == useGravity) return;
    if (TraceOp* op = impl_->RecordBody(TraceOp::Kind::SetUseGravity, *b)) op->flag = useGravity;
    b->useGravity = useGravity;
    if (!b->kinematic) impl_->ApplyGravity(*b);
    b->rb->activate(true);
}

void BulletWorld::SetConstraints(BodyId id, uint32_t freezeBits) {
    BodyRec* b = impl_->Body(id);
    if (!b || b->constraints == freezeBits) return;
    if (TraceOp* op = impl_->RecordBody(TraceOp::Kind::SetConstraints, *b)) op->mask = freezeBits;
    b->constraints = freezeBits;
    impl_->ApplyConstraints(*b);
}

void BulletWorld::SetBodyLayer(BodyId id, int layer) {
    BodyRec* b = impl_->Body(id);
    layer = glm::clamp(layer, 0, kLayers - 1);
    if (!b || b->rec.layer == layer) return;
    if (TraceOp* op = impl_->RecordBody(TraceOp::Kind::SetBodyLayer, *b)) op->layer = layer;
    b->rec.layer = layer;
    impl_->Refresh(b->rb.get());
}

bool BulletWorld::IsSleeping(BodyId id) const {
    BodyRec* b = impl_->Body(id);
    return b && b->rb->getActivationState() == ISLAND_SLEEPING;
}

bool BulletWorld::AwakePose(BodyId id, Pose& pose) const {
    BodyRec* b = impl_->Body(id);
    if (!b || b->rb->getActivationState() == ISLAND_SLEEPING) return false;
    pose = Glm(b->rb->getWorldTransform());
    return true;
}

ColliderId BulletWorld::CreateCollider(const ColliderDesc& d) {
    Impl& w = *impl_;
    BodyRec* body = d.body ? w.Body(d.body) : nullptr;
    uint32_t slot = w.colliders.Allocate();
    ColliderRec& c = w.ColliderAt(slot);
    c.serial = w.nextSerial++;
    c.body = body ? d.body.index : 0;
    c.desc = d.shape;
    c.pose = d.pose;
    c.trigger = d.isTrigger;
    c.layer = glm::clamp(d.layer, 0, kLayers - 1);
    c.user = d.user;
    c.shape.reset(MakeShape(d.shape));
    c.rec =
        ObjRec{ObjRec::kCollider, slot, c.body, c.layer, body && !body->kinematic, c.trigger, true};
    if (body && !c.trigger) {
        c.child = static_cast<int>(body->parts.size());
        body->parts.push_back(slot);
        body->compound->addChildShape(Bt(d.pose), c.shape.get());
        w.ShapeChanged(*body);
    } else {
        c.object = std::make_unique<btCollisionObject>();
        c.object->setCollisionShape(c.shape.get());
        c.rec.single = slot;
        c.rec.singleSerial = c.serial;
        c.object->setUserPointer(&c.rec);
        int flags = c.trigger ? btCollisionObject::CF_NO_CONTACT_RESPONSE : 0;
        if (body) {
            flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
            c.object->setActivationState(DISABLE_DEACTIVATION);
            body->triggers.push_back(slot);
        } else {
            flags |= btCollisionObject::CF_STATIC_OBJECT;
        }
        c.object->setCollisionFlags(flags);
        c.object->setWorldTransform(w.ColliderWorld(c));
        w.AddObjectToWorld(c);
    }
    if (TraceOp* op = w.Record(TraceOp::Kind::CreateCollider)) {
        c.traceId = op->collider = ++w.trace->colliderCount;
        op->body = body ? body->traceId : 0;
        op->index = static_cast<uint32_t>(w.trace->colliders.size());
        ColliderDesc copy = d;
        copy.body = BodyId{op->body, 0};
        w.trace->colliders.push_back(copy);
    }
    return ColliderId{slot, c.generation};
}

void BulletWorld::DestroyCollider(ColliderId id) {
    ColliderRec* c = impl_->Collider(id);
    if (!c) return;
    impl_->RecordCollider(TraceOp::Kind::DestroyCollider, *c);
    impl_->DestroyColliderAt(id.index);
}

bool BulletWorld::IsAlive(ColliderId id) const {
    return impl_->Collider(id) != nullptr;
}

BodyId BulletWorld::ColliderBody(ColliderId id) const {
    ColliderRec* c = impl_->Collider(id);
    if (!c || c->body == 0) return {};
    return BodyId{c->body, impl_->BodyAt(c->body).generation};
}

uint64_t BulletWorld::ColliderUser(ColliderId id) const {
    ColliderRec* c = impl_->Collider(id);
    return c ? c->user : 0;
}

void BulletWorld::SetColliderShape(ColliderId id, const ShapeDesc& shape, const Pose& pose) {
    Impl& w = *impl_;
    ColliderRec* c = w.Collider(id);
    if (!c) return;
    if (TraceOp* op = w.RecordCollider(TraceOp::Kind::SetColliderShape, *c)) {
        op->index = static_cast<uint32_t>(w.trace->shapes.size());
        op->pose = pose;
        w.trace->shapes.push_back(shape);
    }
    // A round collider resized (a coin shrinking in flight) keeps its shape and its place in
    // the broad phase: no new shape, no new proxy.
    if (c->object && shape.type == ShapeType::Sphere && c->desc.type == ShapeType::Sphere) {
        c->desc = shape;
        c->pose = pose;
        static_cast<btSphereShape*>(c->shape.get())->setUnscaledRadius(std::max(shape.radius, 1e-4f));
        c->object->setWorldTransform(w.ColliderWorld(*c));
        if (w.UpdateAabb(c->object.get()) && c->body == 0) bullet::KeepAmongMoving(c->object.get());
        return;
    }
    c->desc = shape;
    c->pose = pose;
    std::unique_ptr<btCollisionShape> old = std::move(c->shape);
    c->shape.reset(MakeShape(shape));
    if (c->object) {
        w.world->removeCollisionObject(c->object.get());
        c->object->setCollisionShape(c->shape.get());
        c->object->setWorldTransform(w.ColliderWorld(*c));
        w.AddObjectToWorld(*c);
    } else {
        BodyRec& b = w.BodyAt(c->body);
        b.compound->removeChildShapeByIndex(c->child);
        b.parts[c->child] = b.parts.back();
        b.parts.pop_back();
        if (c->child < static_cast<int>(b.parts.size()))
            w.ColliderAt(b.parts[c->child]).child = c->child;
        c->child = static_cast<int>(b.parts.size());
        b.parts.push_back(id.index);
        b.compound->addChildShape(Bt(pose), c->shape.get());
        w.ShapeChanged(b);
    }
}

void BulletWorld::SetColliderPose(ColliderId id, const Pose& pose) {
    Impl& w = *impl_;
    ColliderRec* c = w.Collider(id);
    if (!c) return;
    if (TraceOp* op = w.RecordCollider(TraceOp::Kind::SetColliderPose, *c)) op->pose = pose;
    c->pose = pose;
    if (c->object) {
        c->object->setWorldTransform(w.ColliderWorld(*c));
        if (w.UpdateAabb(c->object.get()) && c->body == 0) bullet::KeepAmongMoving(c->object.get());
        if (c->body == 0 && !c->moved) {
            c->moved = true;
            w.movedStatics.push_back(id.index);
        }
    } else {
        BodyRec& b = w.BodyAt(c->body);
        b.compound->updateChildTransform(c->child, Bt(pose), true);
        bool direct = b.parts.size() == 1 && IsIdentity(pose);
        if (direct != b.direct)
            w.ShapeChanged(b);
        else if (b.inWorld)
            w.world->updateSingleAabb(b.rb.get());
    }
}

void BulletWorld::SetColliderLayer(ColliderId id, int layer) {
    ColliderRec* c = impl_->Collider(id);
    layer = glm::clamp(layer, 0, kLayers - 1);
    if (!c || c->layer == layer) return;
    if (TraceOp* op = impl_->RecordCollider(TraceOp::Kind::SetColliderLayer, *c)) op->layer = layer;
    c->layer = layer;
    if (c->object) {
        c->rec.layer = layer;
        impl_->Refresh(c->object.get());
    }
}

Pose BulletWorld::ColliderWorldPose(ColliderId id) const {
    ColliderRec* c = impl_->Collider(id);
    return c ? Glm(impl_->ColliderWorld(*c)) : Pose{};
}

JointId BulletWorld::CreateHinge(const HingeDesc& d) {
    Impl& w = *impl_;
    BodyRec* a = w.Body(d.body);
    BodyRec* b = d.connected ? w.Body(d.connected) : nullptr;
    if (!a || (d.connected && !b) || a == b) return {};
    std::unique_ptr<btHingeConstraint> h;
    btVector3 pivotA = Bt(d.anchor), axisA = Bt(glm::normalize(d.axis));
    if (b) {
        btTransform ta = a->rb->getWorldTransform(), tb = b->rb->getWorldTransform();
        btTransform inv = tb.inverse();
        btVector3 pivotB = inv * (ta * pivotA);
        btVector3 axisB = inv.getBasis() * (ta.getBasis() * axisA);
        h = std::make_unique<btHingeConstraint>(*a->rb, *b->rb, pivotA, pivotB, axisA, axisB);
    } else {
        h = std::make_unique<btHingeConstraint>(*a->rb, pivotA, axisA);
    }
    if (d.useLimits) h->setLimit(glm::radians(d.minAngle), glm::radians(d.maxAngle));
    JointId id = w.AddJoint(*a, b, d.body, d.connected, std::move(h));
    w.RecordJoint(TraceOp::Kind::CreateHinge, id, *a, b, d, &BulletTrace::hinges);
    return id;
}

JointId BulletWorld::CreateConeTwist(const ConeTwistDesc& d) {
    Impl& w = *impl_;
    BodyRec* a = w.Body(d.body);
    BodyRec* b = d.connected ? w.Body(d.connected) : nullptr;
    if (!a || (d.connected && !b) || a == b) return {};
    btTransform frameA = bullet::FrameAlong(d.anchor, d.twistAxis);
    std::unique_ptr<btConeTwistConstraint> c;
    if (b) {
        btTransform frameB =
            b->rb->getWorldTransform().inverse() * a->rb->getWorldTransform() * frameA;
        c = std::make_unique<btConeTwistConstraint>(*a->rb, *b->rb, frameA, frameB);
    } else {
        c = std::make_unique<btConeTwistConstraint>(*a->rb, frameA);
    }
    c->setLimit(glm::radians(d.swing1), glm::radians(d.swing2), glm::radians(d.twist));
    JointId id = w.AddJoint(*a, b, d.body, d.connected, std::move(c));
    w.RecordJoint(TraceOp::Kind::CreateConeTwist, id, *a, b, d, &BulletTrace::cones);
    return id;
}

void BulletWorld::DestroyJoint(JointId id) {
    JointRec* j = impl_->joints.Get(id.index, id.generation);
    if (!j) return;
    if (TraceOp* op = impl_->Record(TraceOp::Kind::DestroyJoint)) op->joint = j->traceId;
    impl_->DestroyJointAt(id.index);
}

bool BulletWorld::IsAlive(JointId id) const {
    return impl_->joints.Get(id.index, id.generation) != nullptr;
}

void BulletWorld::SetLayerCollision(int a, int b, bool collide) {
    Impl& w = *impl_;
    if (a < 0 || b < 0 || a >= kLayers || b >= kLayers) return;
    if (LayersCollide(a, b) == collide) return;
    if (TraceOp* op = w.Record(TraceOp::Kind::SetLayerCollision)) {
        op->layer = a;
        op->other = b;
        op->flag = collide;
    }
    if (collide) {
        w.rows[a] |= 1u << b;
        w.rows[b] |= 1u << a;
    } else {
        w.rows[a] &= ~(1u << b);
        w.rows[b] &= ~(1u << a);
    }
    for (auto& body : w.bodies.items)
        if (body->live) w.Refresh(body->rb.get());
    for (auto& c : w.colliders.items)
        if (c->live && c->object) w.Refresh(c->object.get());
}

bool BulletWorld::LayersCollide(int a, int b) const {
    if (a < 0 || b < 0 || a >= kLayers || b >= kLayers) return false;
    return (impl_->rows[a] >> b) & 1u;
}

uint32_t BulletWorld::LayerMask(int layer) const {
    return layer >= 0 && layer < kLayers ? impl_->rows[layer] : 0u;
}

void BulletWorld::SetGravity(const glm::vec3& g) {
    Impl& w = *impl_;
    if (TraceOp* op = w.Record(TraceOp::Kind::SetGravity)) op->v = g;
    w.settings.gravity = g;
    w.world->setGravity(Bt(g));
    for (auto& b : w.bodies.items)
        if (b->live && !b->kinematic) {
            w.ApplyGravity(*b);
            b->rb->activate(true);
        }
}

glm::vec3 BulletWorld::gravity() const {
    return impl_->settings.gravity;
}
void BulletWorld::SetJointProjection(bool on) {
    impl_->settings.projectJoints = on;
}

void BulletWorld::SetStepQuality(int substeps, int solverIterations) {
    impl_->settings.substeps = std::max(1, substeps);
    impl_->settings.solverIterations = std::max(1, solverIterations);
    if (impl_->world) impl_->world->getSolverInfo().m_numIterations = impl_->settings.solverIterations;
}

const WorldSettings& BulletWorld::settings() const {
    return impl_->settings;
}

void BulletWorld::Step(float dt) {
    Impl& w = *impl_;
    if (dt <= 0.0f) return;
    if (TraceOp* op = w.Record(TraceOp::Kind::Step)) op->x = dt;
    w.AddPending();
    w.WakeOnMovedStatics();
    int n = std::max(1, w.settings.substeps);
    float h = dt / static_cast<float>(n);
    w.lastStep = dt;
    // Bodies that need work in every substep: moving kinematics, pending forces, triggers.
    w.special.clear();
    for (uint32_t i = 1; i < w.bodies.items.size(); ++i) {
        BodyRec& b = *w.bodies.items[i];
        if (!b.live) continue;
        b.velocityBefore = Glm(b.rb->getLinearVelocity());
        if (b.dampingStep != dt) {
            b.rb->setDamping(DampingFor(b.drag, dt), DampingFor(b.angularDrag, dt));
            b.dampingStep = dt;
        }
        if ((b.kinematic && b.hasTarget) || (!b.kinematic && b.hasForces) || !b.triggers.empty())
            w.special.push_back(i);
    }
    for (int k = 1; k <= n; ++k) {
        for (uint32_t i : w.special) {
            BodyRec& b = w.BodyAt(i);
            if (b.kinematic) {
                if (b.hasTarget) {
                    float f = static_cast<float>(k) / static_cast<float>(n);
                    btTransform t;
                    t.setOrigin(b.moveFrom.getOrigin().lerp(b.moveTo.getOrigin(), f));
                    t.setRotation(b.moveFrom.getRotation().slerp(b.moveTo.getRotation(), f));
                    b.rb->setWorldTransform(t);
                }
            } else if (b.hasForces) {
                b.rb->applyCentralForce(Bt(b.force));
                b.rb->applyTorque(Bt(b.torque));
                if (b.angularAcceleration != glm::vec3(0.0f))
                    b.rb->setAngularVelocity(b.rb->getAngularVelocity() +
                                             Bt(b.angularAcceleration * h) *
                                                 b.rb->getAngularFactor());
            }
            if (!b.triggers.empty()) w.PlaceTriggers(b, false);
        }
        w.world->stepSimulation(h, 0, h);
        w.ProjectJoints();
    }
    for (uint32_t i : w.special) {
        BodyRec& b = w.BodyAt(i);
        b.hasTarget = false;
        if (b.hasForces) {
            b.force = b.torque = b.angularAcceleration = glm::vec3(0.0f);
            b.hasForces = false;
        }
        if (!b.triggers.empty()) w.PlaceTriggers(b, false);
    }
    w.aabbsStale = true;
    w.CollectContacts();
    if (w.trace && w.trace->hashSteps) w.trace->stepHashes.push_back(StateHash());
}

void BulletWorld::Rebuild() {
    Impl& w = *impl_;
    w.Record(TraceOp::Kind::Rebuild);
    w.pendingAdds.clear();
    w.DestroyWorld();
    w.CreateWorld();
    // Renumber in creation order so that the new world's order does not depend on history.
    struct Entry {
        uint64_t serial;
        int kind;  // 0 body, 1 collider, 2 joint
        uint32_t slot;
    };
    std::vector<Entry> all;
    for (uint32_t i = 1; i < w.bodies.items.size(); ++i)
        if (w.bodies.items[i]->live) all.push_back({w.bodies.items[i]->serial, 0, i});
    for (uint32_t i = 1; i < w.colliders.items.size(); ++i)
        if (w.colliders.items[i]->live) all.push_back({w.colliders.items[i]->serial, 1, i});
    for (uint32_t i = 1; i < w.joints.items.size(); ++i)
        if (w.joints.items[i]->live) all.push_back({w.joints.items[i]->serial, 2, i});
    std::sort(all.begin(), all.end(),
              [](const Entry& a, const Entry& b) { return a.serial < b.serial; });
    uint64_t serial = 1;
    for (const Entry& e : all) {
        if (e.kind == 0) {
            BodyRec& b = w.BodyAt(e.slot);
            b.serial = serial++;
            w.AddBodyToWorld(b);
            if (!b.kinematic) w.ApplyGravity(b);
        } else if (e.kind == 1) {
            ColliderRec& c = w.ColliderAt(e.slot);
            c.serial = serial++;
            if (c.object) w.AddObjectToWorld(c);
        } else {
            JointRec& j = *w.joints.items[e.slot];
            j.serial = serial++;
            w.world->addConstraint(j.constraint.get(), true);
        }
    }
    w.nextSerial = serial;
    w.projectionStale = true;
    for (auto& c : w.colliders.items)
        if (c->live && c->object) c->rec.singleSerial = c->serial;
    for (auto& b : w.bodies.items)
        if (b->live && b->direct) b->rec.singleSerial = w.ColliderAt(b->parts[0]).serial;
    // Nothing of the old world's step may reach the new one: a stale-bounds flag would make
    // the first query update bounds a fresh world never touched.
    w.aabbsStale = false;
    for (uint32_t slot : w.movedStatics)
        if (w.colliders.items[slot]->live) w.ColliderAt(slot).moved = false;
    w.movedStatics.clear();
    w.previous.clear();
    w.newContacts.clear();
    w.newTriggers.clear();
    w.points.clear();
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

namespace {

// Broad-phase visitor for rays and sweeps: the narrow phase is ours (ShapeMath).
struct RayVisitor : btBroadphaseRayCallback {
    const BulletWorld::Impl* w;
    const QueryFilter* filter;
    glm::vec3 origin, dir;
    float radius;  // 0: a ray
    float best;
    uint64_t bestSerial = std::numeric_limits<uint64_t>::max();
    uint32_t bestSlot = 0;
    glm::vec3 bestNormal{0.0f};

    bool process(const btBroadphaseProxy* proxy) override;
};

}  // namespace

bool RayVisitor::process(const btBroadphaseProxy* proxy) {
    const auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    w->ForEachCollider(o, [&](uint32_t slot) {
        const ColliderRec& c = w->ColliderAt(slot);
        if (!w->Passes(c, *filter)) return;
        shapes::WorldShape s = w->Shape(c);
        float t;
        glm::vec3 n(0.0f);
        if (radius > 0.0f) {
            if (shapes::OverlapsSphere(s, origin, radius)) {
                t = 0.0f;
            } else if (!shapes::SweptSphere(s, origin, dir, radius, t)) {
                return;
            }
        } else if (!shapes::Ray(s, origin, dir, t, n)) {
            return;
        }
        if (t > best || (t == best && c.serial > bestSerial)) return;
        best = t;
        bestSerial = c.serial;
        bestSlot = slot;
        bestNormal = n;
    });
    return true;
}

namespace {
void SetupRay(btBroadphaseRayCallback& cb, const glm::vec3& d, float length) {
    for (int i = 0; i < 3; ++i) {
        cb.m_rayDirectionInverse[i] = d[i] == 0.0f ? btScalar(BT_LARGE_FLOAT) : 1.0f / d[i];
        cb.m_signs[i] = cb.m_rayDirectionInverse[i] < 0.0f;
    }
    cb.m_lambda_max = length;
}
}  // namespace

bool BulletWorld::Raycast(const glm::vec3& origin, const glm::vec3& direction, float maxDistance,
                          const QueryFilter& filter, QueryHit& hit) const {
    const Impl& w = *impl_;
    float len = glm::length(direction);
    if (len <= 0.0f || !(maxDistance > 0.0f)) return false;
    if (TraceOp* op = w.Record(TraceOp::Kind::Raycast)) {
        op->pose.position = origin;
        op->v = direction;
        op->x = maxDistance;
        op->mask = filter.layerMask & filter.callerMask;
        op->flag = filter.hitTriggers;
    }
    w.AddPending();
    w.EnsureAabbs();
    float dist = std::min(maxDistance, kBigDistance);
    RayVisitor v;
    v.w = &w;
    v.filter = &filter;
    v.origin = origin;
    v.dir = direction / len;
    v.radius = 0.0f;
    v.best = dist;
    SetupRay(v, v.dir, dist);
    w.parts.broadphase->rayTest(Bt(origin), Bt(origin + v.dir * dist), v);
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
    if (len <= 0.0f || !(maxDistance >= 0.0f) || !(radius > 0.0f)) return false;
    if (TraceOp* op = w.Record(TraceOp::Kind::SphereCast)) {
        op->pose.position = origin;
        op->v = direction;
        op->x = maxDistance;
        op->y = radius;
        op->mask = filter.layerMask & filter.callerMask;
        op->flag = filter.hitTriggers;
    }
    w.AddPending();
    w.EnsureAabbs();
    float dist = std::min(maxDistance, kBigDistance);
    RayVisitor v;
    v.w = &w;
    v.filter = &filter;
    v.origin = origin;
    v.dir = direction / len;
    v.radius = radius;
    v.best = dist;
    SetupRay(v, v.dir, dist);
    btVector3 ext(radius, radius, radius);
    w.parts.broadphase->rayTest(Bt(origin), Bt(origin + v.dir * dist), v, -ext, ext);
    if (v.bestSlot == 0) return false;
    const ColliderRec& c = w.ColliderAt(v.bestSlot);
    glm::vec3 centre = origin + v.dir * v.best;
    glm::vec3 p = shapes::ClosestPoint(w.Shape(c), centre);
    glm::vec3 n = centre - p;
    float nl = glm::length(n);
    hit.collider = w.IdOf(v.bestSlot);
    hit.user = c.user;
    hit.distance = v.best;
    hit.point = p;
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
        if (shapes::OverlapsSphere(w->Shape(c), center, radius))
            out->emplace_back(c.serial, w->IdOf(slot));
    });
    return true;
}

void BulletWorld::OverlapSphere(const glm::vec3& center, float radius, const QueryFilter& filter,
                                std::vector<ColliderId>& out) const {
    const Impl& w = *impl_;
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
    w.overlapScratch.clear();
    AabbVisitor v;
    v.w = &w;
    v.filter = &filter;
    v.center = center;
    v.radius = radius;
    v.out = &w.overlapScratch;
    btVector3 ext(radius, radius, radius);
    w.parts.broadphase->aabbTest(Bt(center) - ext, Bt(center) + ext, v);
    std::sort(w.overlapScratch.begin(), w.overlapScratch.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& e : w.overlapScratch) out.push_back(e.second);
}

int BulletWorld::bodyCount() const {
    return impl_->bodies.live;
}
int BulletWorld::colliderCount() const {
    return impl_->colliders.live;
}

void BulletWorld::SetTrace(BulletTrace* trace) {
    impl_->trace = trace;
    if (trace) trace->settings = impl_->settings;
}

uint64_t BulletWorld::StateHash() const {
    std::vector<std::pair<uint64_t, const BodyRec*>> live;
    for (const auto& b : impl_->bodies.items)
        if (b->live) live.emplace_back(b->serial, b.get());
    std::sort(live.begin(), live.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    StateHasher h;
    for (const auto& [serial, b] : live) {
        const btTransform& t = b->rb->getWorldTransform();
        btQuaternion q = t.getRotation();
        const btVector3& v = b->rb->getLinearVelocity();
        for (float f : {t.getOrigin().x(), t.getOrigin().y(), t.getOrigin().z(), q.x(), q.y(), q.z(),
                        q.w(), v.x(), v.y(), v.z()})
            h.Add(f);
    }
    return h.h;
}

}  // namespace eng::physics
