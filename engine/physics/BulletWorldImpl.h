// What the Bullet adapter's files share: the records behind the ids, the slot tables and the
// world's state (BulletWorld::Impl). Private to engine/physics; BulletWorld.h is the contract.
//
// The adapter is split by concern, each file defining its part of BulletWorld and of Impl:
//   BulletWorld.cpp           the world, its layers and gravity, the step, the rebuild
//   BulletWorldBodies.cpp     rigid bodies: motion, forces, mass and the kinematic switch
//   BulletWorldColliders.cpp  colliders: shapes, compounds, poses and layers
//   BulletWorldJoints.cpp     hinges, cone twists and their projection after each substep
//   BulletWorldContacts.cpp   new contacts and trigger entries, gathered after each step
//   BulletWorldQueries.cpp    rays, sphere casts and sphere overlaps
//   BulletWorldTrace.cpp      the call trace, the state hash and the live counts
#pragma once

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "physics/BulletCalls.h"
#include "physics/BulletTrace.h"
#include "physics/BulletWorld.h"
#include "physics/ShapeMath.h"

namespace eng::physics {
namespace detail {

inline constexpr int kLayers = 32;

using bullet::Bt;

inline glm::vec3 Glm(const btVector3& v) {
    return glm::vec3(v.x(), v.y(), v.z());
}
inline glm::quat Glm(const btQuaternion& q) {
    return glm::quat(q.w(), q.x(), q.y(), q.z());
}
inline Pose Glm(const btTransform& t) {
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

}  // namespace detail

// Only the adapter's files include this header; they name the records without the prefix.
using namespace detail;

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

    std::vector<RawPoint> raw;
    std::vector<uint64_t> touching, previous;
    std::vector<ContactEvent> newContacts;
    std::vector<ContactPointData> points;
    std::vector<TriggerEvent> newTriggers;
    mutable std::vector<std::pair<uint64_t, ColliderId>> overlapScratch;
    BulletTrace* trace = nullptr;

    std::vector<uint32_t> pendingAdds;
    std::vector<uint32_t> special;
    std::vector<uint32_t> movedStatics;

    // The world (BulletWorld.cpp).
    explicit Impl(const WorldSettings& s);
    ~Impl();
    void CreateWorld();
    void DestroyWorld();

    // Records by id or slot.
    BodyRec* Body(BodyId id) const { return bodies.Get(id.index, id.generation); }
    ColliderRec* Collider(ColliderId id) const { return colliders.Get(id.index, id.generation); }
    BodyRec& BodyAt(uint32_t i) const { return *bodies.items[i]; }
    ColliderRec& ColliderAt(uint32_t i) const { return *colliders.items[i]; }
    ColliderId IdOf(uint32_t i) const { return ColliderId{i, colliders.items[i]->generation}; }

    // Membership of the Bullet world, and the calls every part makes on its objects.
    void AddBodyToWorld(BodyRec& b) {
        world->addRigidBody(b.rb.get(), -1, -1);
        b.inWorld = true;
    }
    void RemoveBodyFromWorld(BodyRec& b) {
        if (b.inWorld) world->removeRigidBody(b.rb.get());
        b.inWorld = false;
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

    void EnsureAabbs() const {
        if (!aabbsStale) return;
        world->updateAabbs();
        aabbsStale = false;
    }

    // The trace (BulletTrace.h), when one records.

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

    // Bodies (BulletWorldBodies.cpp).
    void ApplyKinematicState(BodyRec& b);

    // Colliders (BulletWorldColliders.cpp).
    void ShapeChanged(BodyRec& b);
    void DestroyColliderAt(uint32_t slot);

    // Joints (BulletWorldJoints.cpp).
    void ProjectJoints();
    /// Adds a made constraint between body a (id ida) and b (id idb, or none) to the world.
    JointId AddJoint(BodyRec& a, BodyRec* b, BodyId ida, BodyId idb,
                     std::unique_ptr<btTypedConstraint> constraint);
    void DestroyJointAt(uint32_t slot);

    // Contacts and triggers (BulletWorldContacts.cpp).
    void WakeOnMovedStatics();
    uint32_t Resolve(const btCollisionObject* o, int childIndex) const;
    glm::vec3 VelocityBefore(const ColliderRec& c) const;
    void CollectContacts();

    // Queries (BulletWorldQueries.cpp).
    shapes::WorldShape Shape(const ColliderRec& c) const;
    bool Passes(const ColliderRec& c, const QueryFilter& f) const;
    template <class F>
    void ForEachCollider(const btCollisionObject* o, F&& fn) const;
};

}  // namespace eng::physics
