// Bare Bullet replaying a recorded level: each op becomes the Bullet calls it stands for, made
// the way the adapter makes them (so the motion is bit for bit the same), and queries answered by
// Bullet's own ray, sweep and contact tests.
#include "BareBullet.h"

#include <btBulletDynamicsCommon.h>

#include "physics/BulletCalls.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace bench {
namespace {

using eng::physics::BodyDesc;
using eng::physics::ColliderDesc;
using eng::ForceMode;
using eng::physics::Pose;
using eng::physics::ShapeDesc;
using eng::physics::ShapeType;
using eng::physics::TraceOp;
using Kind = eng::physics::TraceOp::Kind;

// Layer rows and query masks are 32-bit words with one bit per layer, so a layer index has to lie
// in 0 to 31 for the shifts to be defined.
constexpr int kLayers = 32;

using eng::physics::bullet::Bt;
namespace bullet = eng::physics::bullet;

// What each Bullet object's user pointer holds, for the pair filter and the queries.
struct Tag {
    // Zero can mean "no body" because the body table keeps slot 0 empty and real numbers start at
    // 1.
    uint32_t owner = 0;  // body number, 0 for a static collider
    int layer = 0;
    // A body without solid parts has solid false, and PairFilter then rejects every pair it would
    // form.
    bool dynamic = false, trigger = false, solid = false;
    // Stays 0 in a body's tag, which is how WakeOnMovedStatics tells a static collider from
    // anything else.
    uint32_t coll = 0;  // the collider number of an object of its own
};

// One slot per body number. Bullet holds the address of tag as the user pointer, so a Body must
// not change its address while its rb is alive.
struct Body {
    // inWorld stays false from creation until AddPending; direct means rb uses its only part's
    // shape without the compound around it.
    bool live = false, inWorld = false, direct = false;
    std::unique_ptr<btRigidBody> rb;
    std::unique_ptr<btCompoundShape> compound;
    // parts mirrors the compound's child list index for index, and both are changed together.
    // Triggers are not children; they have collision objects of their own.
    std::vector<uint32_t> parts, triggers, joints;
    float mass = 1, drag = 0, angularDrag = 0.05f;
    bool useGravity = true, kinematic = false;
    uint32_t constraints = 0;
    // Sums of the continuous forces since the last Step. They act in every substep of the next
    // Step and are then cleared.
    glm::vec3 force{0.0f}, torque{0.0f}, angularAcceleration{0.0f};
    bool hasForces = false, hasTarget = false;
    btTransform moveFrom = btTransform::getIdentity(), moveTo = btTransform::getIdentity();
    // The step length the damping was last worked out for; -1 matches no real step and so forces a
    // new calculation.
    float dampingStep = -1.0f;
    Tag tag;
};

// A collider takes one of two forms: a solid part of a body is a child of its compound and has no
// object, while a static collider or a trigger has an object and keeps child at -1.
struct Coll {
    bool live = false, trigger = false, moved = false;
    uint32_t body = 0;
    int child = -1;
    ShapeDesc desc;
    Pose pose;
    std::unique_ptr<btCollisionShape> shape;
    std::unique_ptr<btCollisionObject> object;
    Tag tag;
};

// A b of 0 means the joint ties body a to the world instead of to a second body.
struct Joint {
    bool live = false;
    uint32_t a = 0, b = 0;
    std::unique_ptr<btTypedConstraint> c;
};

// The caller owns the returned shape. Sizes are held at 1e-4 or more so that zero or negative
// input still gives a shape with volume.
btCollisionShape* MakeShape(const ShapeDesc& d) {
    switch (d.type) {
        case ShapeType::Sphere: return new btSphereShape(std::max(d.radius, 1e-4f));
        case ShapeType::Capsule: {
            float r = std::max(d.radius, 1e-4f);
            // Height is the full length including both caps, while Bullet wants only the part
            // between the cap centres: height 2 and radius 0.5 give 1, and height 0.8 with the
            // same radius gives 0, a plain ball.
            float h = std::max(d.height - 2.0f * r, 0.0f);
            if (d.direction == 0) return new btCapsuleShapeX(r, h);
            if (d.direction == 2) return new btCapsuleShapeZ(r, h);
            return new btCapsuleShape(r, h);
        }
        case ShapeType::Box:
        default: return new btBoxShape(Bt(glm::max(d.halfExtents, glm::vec3(1e-4f))));
    }
}

// The absolute value of w is taken because q and -q are the same rotation, so w near -1 is no turn
// either.
bool IsIdentity(const Pose& p) {
    return glm::dot(p.position, p.position) < 1e-12f && std::abs(p.rotation.w) > 1.0f - 1e-7f;
}

// Bullet scales velocity by (1 - damping)^h in a step of h. Solving for damping makes the factor
// over a whole dt equal 1 / (1 + dt * drag), however many substeps share it. With drag 2 and dt
// 0.02 the result is about 0.859, and 0.141^0.02 gives back about 1 / 1.04.
float DampingFor(float drag, float dt) {
    if (drag <= 0.0f || dt <= 0.0f) return 0.0f;
    return glm::clamp(1.0f - std::pow(1.0f + dt * drag, -1.0f / dt), 0.0f, 1.0f);
}

// Layer rows, the same owner, and whether the pair can matter: what any Bullet user with layers
// and ragdolls writes.
struct PairFilter : btOverlapFilterCallback {
    // Points at the table in Impl, so a changed row is seen at once by new pairs; pairs that
    // already exist need Refresh.
    const uint32_t* rows = nullptr;
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
        auto* a = static_cast<const Tag*>(static_cast<btCollisionObject*>(p0->m_clientObject)->getUserPointer());
        auto* b = static_cast<const Tag*>(static_cast<btCollisionObject*>(p1->m_clientObject)->getUserPointer());
        if (!a || !b || !a->solid || !b->solid) return false;
        // Parts and triggers of one body never pair with each other. Owner 0 is excluded from this
        // test because all static colliders share it.
        if (a->owner != 0 && a->owner == b->owner) return false;
        // Testing one direction is enough because SetLayerCollision writes both rows.
        if (!((rows[a->layer] >> b->layer) & 1u)) return false;
        // A trigger pair counts if either side belongs to a body, even a kinematic one; solid
        // pairs need at least one dynamic side, since two immovable objects have nothing to
        // resolve.
        if (a->trigger || b->trigger) return a->owner != 0 || b->owner != 0;
        return a->dynamic || b->dynamic;
    }
};

// Shared by all three query callbacks. An object must have its layer bit in the mask, and triggers
// pass only when the query asks for them.
bool QueryAccepts(const btCollisionObject* o, uint32_t mask, bool hitTriggers) {
    auto* t = static_cast<const Tag*>(o->getUserPointer());
    if (!t || !((mask >> t->layer) & 1u)) return false;
    return hitTriggers || !t->trigger;
}

struct RayHit : btCollisionWorld::ClosestRayResultCallback {
    uint32_t mask;
    bool hitTriggers;
    RayHit(const btVector3& a, const btVector3& b, uint32_t m, bool t)
        : ClosestRayResultCallback(a, b), mask(m), hitTriggers(t) {}
    // Replaces Bullet's group and mask test, which could not choose anything here because every
    // object is added with all bits set.
    bool needsCollision(btBroadphaseProxy* p) const override {
        return QueryAccepts(static_cast<btCollisionObject*>(p->m_clientObject), mask, hitTriggers);
    }
};

struct SweepHit : btCollisionWorld::ClosestConvexResultCallback {
    uint32_t mask;
    bool hitTriggers;
    SweepHit(const btVector3& a, const btVector3& b, uint32_t m, bool t)
        : ClosestConvexResultCallback(a, b), mask(m), hitTriggers(t) {}
    bool needsCollision(btBroadphaseProxy* p) const override {
        return QueryAccepts(static_cast<btCollisionObject*>(p->m_clientObject), mask, hitTriggers);
    }
};

struct OverlapHits : btCollisionWorld::ContactResultCallback {
    uint32_t mask;
    bool hitTriggers;
    int hits = 0;
    OverlapHits(uint32_t m, bool t) : mask(m), hitTriggers(t) {}
    bool needsCollision(btBroadphaseProxy* p) const override {
        return QueryAccepts(static_cast<btCollisionObject*>(p->m_clientObject), mask, hitTriggers);
    }
    // Called once per contact point, so hits counts points and not objects: a box touching at
    // several points adds several.
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper*, int, int,
                             const btCollisionObjectWrapper*, int, int) override {
        // A positive distance is a gap between the surfaces, so only touching or penetrating
        // points count.
        if (cp.getDistance() <= 0) ++hits;
        return 0;
    }
};

}  // namespace

// Holds the replayed world and the tables that turn trace numbers into Bullet objects. The tables
// get their full size in the constructor and are never resized, because Bullet keeps pointers to
// the tags inside them.
struct BareBullet::Impl {
    const eng::physics::BulletTrace& trace;
    eng::physics::WorldSettings settings;
    uint32_t rows[kLayers];
    PairFilter filter;
    btEmptyShape emptyShape;
    bullet::WorldParts parts;
    btDiscreteDynamicsWorld* world = nullptr;  // the world of `parts`
    std::vector<Body> bodies;
    std::vector<Coll> colls;
    std::vector<Joint> joints;
    // Creation order over all three kinds: a rebuild adds objects back in it.
    std::vector<std::pair<Kind, uint32_t>> created;
    // pendingAdds holds bodies created but not yet in the world; special is scratch space for
    // Step, kept as a member to reuse its storage; movedStatics lists static colliders moved since
    // the last Step.
    std::vector<uint32_t> pendingAdds, special, movedStatics;
    // Set after a Step, when bodies have moved past the bounds the broadphase knows; the next
    // query brings them up to date.
    bool aabbsStale = false;
    btSphereShape probeShape{1.0f};
    btCollisionObject probe;
    int64_t steps = 0, queries = 0;
    // Zero-based number of the first step whose hash differs from the trace, or -1 while none has.
    int64_t firstDifferent = -1;

    // The trace is kept by reference and must outlive this object. Each table has one slot more
    // than its count, so the trace's numbers index it directly and slot 0 stays unused.
    explicit Impl(const eng::physics::BulletTrace& t)
        : trace(t),
          settings(t.settings),
          bodies(t.bodyCount + 1),
          colls(t.colliderCount + 1),
          joints(t.jointCount + 1) {
        // All bits set lets every layer meet every other until a SetLayerCollision op says
        // otherwise.
        std::fill(std::begin(rows), std::end(rows), 0xffffffffu);
        filter.rows = rows;
        probe.setCollisionShape(&probeShape);
        created.reserve(t.bodyCount + t.colliderCount + t.jointCount);
        CreateWorld();
    }
    ~Impl() { DestroyWorld(); }

    void CreateWorld() {
        parts.Create(settings, &filter);
        world = parts.world.get();
    }
    // Takes everything out before the world is released: constraints first, as they refer to
    // bodies, then collider objects, then bodies. The objects themselves survive with their poses
    // and velocities, which is what lets Rebuild add them to a new world. A second call does
    // nothing.
    void DestroyWorld() {
        if (!world) return;
        for (Joint& j : joints)
            if (j.live) world->removeConstraint(j.c.get());
        for (Coll& c : colls)
            if (c.live && c.object) world->removeCollisionObject(c.object.get());
        for (Body& b : bodies)
            if (b.live && b.inWorld) world->removeRigidBody(b.rb.get());
        for (Body& b : bodies) b.inWorld = false;
        parts.Release();
        world = nullptr;
    }

    // Group and mask are all ones so that PairFilter alone decides. Bullet gives a dynamic body
    // the world's gravity on adding, so callers run ApplyGravity afterwards to restore the body's
    // own setting.
    void AddBody(Body& b) {
        world->addRigidBody(b.rb.get(), -1, -1);
        b.inWorld = true;
    }
    void RemoveBody(Body& b) {
        if (b.inWorld) world->removeRigidBody(b.rb.get());
        b.inWorld = false;
    }
    void AddObject(Coll& c) {
        world->addCollisionObject(c.object.get(), -1, -1);
        // A static collider goes in asleep. Bullet does not test a pair in which neither side is
        // active, so a body sleeping on it stays out of the narrow phase.
        if (c.body == 0) c.object->setActivationState(ISLAND_SLEEPING);
    }
    bool UpdateAabb(btCollisionObject* o) { return bullet::UpdateAabbIfChanged(*world, o); }
    // Bullet asks the pair filter only when a pair is formed, so after a layer or a dynamic flag
    // changes the proxy has to be remade. An object outside the world has no proxy and needs
    // nothing.
    void Refresh(btCollisionObject* o) {
        if (o->getBroadphaseHandle()) world->refreshBroadphaseProxy(o);
    }

    void ApplyMass(Body& b) { bullet::ApplyMass(*b.rb, b.kinematic, b.mass, !b.parts.empty()); }
    void ApplyGravity(Body& b) { bullet::ApplyGravity(*b.rb, b.useGravity, settings.gravity); }
    void ApplyConstraints(Body& b) { bullet::ApplyFreezes(*b.rb, b.constraints); }
    // Brings mass, tags and motion in line with b.kinematic. Turning kinematic drops gathered
    // forces; turning dynamic drops a pending move. PairFilter reads the changed tags, so a body
    // already in the world needs Refresh after this call, as SetKinematic does.
    void ApplyKinematicState(Body& b) {
        btRigidBody& rb = *b.rb;
        ApplyMass(b);
        b.tag.dynamic = !b.kinematic;
        for (uint32_t t : b.triggers) colls[t].tag.dynamic = !b.kinematic;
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
    // Picks the collision shape anew after the part list changed: the empty shape for no parts,
    // the part's own shape for a single part at identity, and the compound otherwise. The body
    // leaves the world meanwhile, so no pair or cached contact survives from the old shape.
    void ShapeChanged(Body& b) {
        // A body still waiting in pendingAdds stays out, so parts attached right after creation
        // cause no removing and adding.
        bool wasIn = b.inWorld;
        RemoveBody(b);
        // Removing a child by index leaves the compound's old bounds in place, so they are
        // computed again here.
        b.compound->recalculateLocalAabb();
        b.direct = b.parts.size() == 1 && IsIdentity(colls[b.parts[0]].pose);
        btCollisionShape* shape = &emptyShape;
        if (b.direct)
            shape = colls[b.parts[0]].shape.get();
        else if (!b.parts.empty())
            shape = b.compound.get();
        b.rb->setCollisionShape(shape);
        b.tag.solid = !b.parts.empty();
        ApplyMass(b);
        if (wasIn) {
            AddBody(b);
            if (!b.kinematic) ApplyGravity(b);
        }
    }
    // A static collider's pose is already in world space; one with a body is relative to that
    // body.
    btTransform CollWorld(const Coll& c) const {
        if (c.body == 0) return Bt(c.pose);
        return bodies[c.body].rb->getWorldTransform() * Bt(c.pose);
    }
    // Triggers are separate objects that do not follow their body by themselves. Step passes false
    // because the simulation step or the next query renews the bounds, while a teleport needs them
    // at once.
    void PlaceTriggers(Body& b, bool updateAabb) {
        for (uint32_t t : b.triggers) {
            Coll& c = colls[t];
            c.object->setWorldTransform(CollWorld(c));
            if (updateAabb) world->updateSingleAabb(c.object.get());
        }
    }
    // Runs before every step and query, so a new body is present by the time anything could notice
    // it. A body may have been destroyed or added by a Rebuild since it was queued, hence the
    // test.
    void AddPending() {
        for (uint32_t i : pendingAdds) {
            Body& b = bodies[i];
            if (b.live && !b.inWorld) {
                AddBody(b);
                if (!b.kinematic) ApplyGravity(b);
            }
        }
        pendingAdds.clear();
    }
    void EnsureAabbs() {
        if (!aabbsStale) return;
        world->updateAabbs();
        aabbsStale = false;
    }
    // Bullet does not wake a sleeping body when the static object under it moves. This walks the
    // contact manifolds, wakes sleepers touching a moved static collider, and then clears the
    // flags so a later move is queued again.
    void WakeOnMovedStatics() {
        if (movedStatics.empty()) return;
        int n = parts.dispatcher->getNumManifolds();
        for (int i = 0; i < n; ++i) {
            btPersistentManifold* m = parts.dispatcher->getManifoldByIndexInternal(i);
            auto* ta = static_cast<const Tag*>(m->getBody0()->getUserPointer());
            auto* tb = static_cast<const Tag*>(m->getBody1()->getUserPointer());
            if (!ta || !tb) continue;
            const btCollisionObject* other = nullptr;
            auto movedStatic = [&](const Tag* t) {
                return t->owner == 0 && t->coll != 0 && colls[t->coll].moved;
            };
            if (movedStatic(ta))
                other = m->getBody1();
            else if (movedStatic(tb))
                other = m->getBody0();
            if (other && other->getActivationState() == ISLAND_SLEEPING)
                const_cast<btCollisionObject*>(other)->activate(true);
        }
        for (uint32_t c : movedStatics) colls[c].moved = false;
        movedStatics.clear();
    }

    // The constraint leaves the world before the slot is reset, since resetting frees it. The
    // number is also taken off both bodies' lists, skipping the world side.
    void DestroyJointAt(uint32_t id) {
        Joint& j = joints[id];
        world->removeConstraint(j.c.get());
        projectionStale = true;
        for (uint32_t bi : {j.a, j.b}) {
            if (bi == 0) continue;
            auto& list = bodies[bi].joints;
            auto it = std::find(list.begin(), list.end(), id);
            if (it != list.end()) list.erase(it);
        }
        j = Joint{};
    }
    void DestroyCollAt(uint32_t id) {
        Coll& c = colls[id];
        if (c.object) {
            world->removeCollisionObject(c.object.get());
            if (c.body) {
                auto& t = bodies[c.body].triggers;
                t.erase(std::find(t.begin(), t.end(), id));
            }
        } else if (c.body) {
            Body& b = bodies[c.body];
            int idx = c.child;
            // Bullet fills the gap with the last child, so parts and the child index do the same.
            // With parts 5, 8, 9, removing 5 leaves 9, 8 and collider 9 gets child 0. If the last
            // part goes, nothing has moved and no index changes.
            b.compound->removeChildShapeByIndex(idx);
            b.parts[static_cast<size_t>(idx)] = b.parts.back();
            b.parts.pop_back();
            if (idx < static_cast<int>(b.parts.size())) colls[b.parts[static_cast<size_t>(idx)]].child = idx;
            // Must come before the slot is cleared, because the body may still be using this
            // collider's shape directly.
            ShapeChanged(b);
        }
        c = Coll{};
    }

    void CreateBody(const TraceOp& op) {
        const BodyDesc& d = trace.bodies[op.index];
        Body& b = bodies[op.body];
        b.live = true;
        b.mass = d.mass;
        b.drag = d.drag;
        b.angularDrag = d.angularDrag;
        b.useGravity = d.useGravity;
        b.kinematic = d.kinematic;
        b.constraints = d.constraints;
        b.compound = std::make_unique<btCompoundShape>(false, 0);
        // The mass and inertia here only get the body built; ApplyMass below sets the ones it runs
        // with.
        btRigidBody::btRigidBodyConstructionInfo ci(1.0f, nullptr, &emptyShape, btVector3(0.1f, 0.1f, 0.1f));
        b.rb = std::make_unique<btRigidBody>(ci);
        b.rb->setWorldTransform(Bt(d.pose));
        // Setting the world transform does not touch the interpolation transform, so both are
        // given the starting pose.
        b.rb->setInterpolationWorldTransform(Bt(d.pose));
        b.rb->setSleepingThresholds(0.05f, 0.05f);
        b.tag = Tag{op.body, std::clamp(d.layer, 0, kLayers - 1), !d.kinematic, false, false};
        b.rb->setUserPointer(&b.tag);
        ApplyConstraints(b);
        ApplyMass(b);
        ApplyKinematicState(b);
        // The body joins the world later, through AddPending, once the colliders that follow it in
        // the trace have been attached.
        pendingAdds.push_back(op.body);
        created.emplace_back(Kind::CreateBody, op.body);
    }
    // A solid collider with a body becomes a compound child. Anything else gets its own object:
    // static when it has no body, or kinematic when it is a trigger that must travel with one.
    void CreateColl(const TraceOp& op) {
        const ColliderDesc& d = trace.colliders[op.index];
        Body* body = op.body ? &bodies[op.body] : nullptr;
        Coll& c = colls[op.collider];
        c.live = true;
        c.body = op.body;
        c.desc = d.shape;
        c.pose = d.pose;
        c.trigger = d.isTrigger;
        c.shape.reset(MakeShape(d.shape));
        c.tag = Tag{c.body, std::clamp(d.layer, 0, kLayers - 1), body && !body->kinematic, c.trigger, true};
        if (body && !c.trigger) {
            // Bullet appends new children, so the size before the push is the index the child will
            // have.
            c.child = static_cast<int>(body->parts.size());
            body->parts.push_back(op.collider);
            body->compound->addChildShape(Bt(d.pose), c.shape.get());
            ShapeChanged(*body);
        } else {
            c.object = std::make_unique<btCollisionObject>();
            c.object->setCollisionShape(c.shape.get());
            c.tag.coll = op.collider;
            c.object->setUserPointer(&c.tag);
            // Without contact response the overlap is still detected but pushes nothing.
            int flags = c.trigger ? btCollisionObject::CF_NO_CONTACT_RESPONSE : 0;
            if (body) {
                flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
                // A trigger's body may move at any time, so its object must never fall asleep.
                c.object->setActivationState(DISABLE_DEACTIVATION);
                body->triggers.push_back(op.collider);
            } else {
                flags |= btCollisionObject::CF_STATIC_OBJECT;
            }
            c.object->setCollisionFlags(flags);
            c.object->setWorldTransform(CollWorld(c));
            AddObject(c);
        }
        created.emplace_back(Kind::CreateCollider, op.collider);
    }
    // Takes ownership of c. The true argument stops the two joined bodies from colliding with each
    // other. Cone joints are recorded as CreateHinge as well, which works because Rebuild treats
    // every kind other than body and collider as a joint.
    void AddJoint(uint32_t id, uint32_t a, uint32_t b, btTypedConstraint* c) {
        Joint& j = joints[id];
        j.live = true;
        j.a = a;
        j.b = b;
        j.c.reset(c);
        world->addConstraint(c, true);
        projectionStale = true;
        bodies[a].joints.push_back(id);
        if (b) bodies[b].joints.push_back(id);
        created.emplace_back(Kind::CreateHinge, id);
    }
    // Joints in projection order, remade when joints change (as the adapter does).
    std::vector<btTypedConstraint*> projection;
    bool projectionStale = false;
    // Runs after each substep. The order is worked out again only after a joint was added or
    // removed; a Rebuild keeps the same constraint objects, so the stored pointers stay good.
    void ProjectJoints() {
        if (!settings.projectJoints) return;
        if (projectionStale) {
            projectionStale = false;
            projection.clear();
            for (const Joint& j : joints)  // numbered in creation order
                if (j.live) projection.push_back(j.c.get());
            bullet::ProjectionOrder(projection);
        }
        for (btTypedConstraint* c : projection) bullet::ProjectJoint(*c);
    }

    void CreateHinge(const TraceOp& op) {
        const auto& d = trace.hinges[op.index];
        Body& a = bodies[d.body.index];
        Body* b = d.connected.index ? &bodies[d.connected.index] : nullptr;
        btVector3 pivotA = Bt(d.anchor), axisA = Bt(glm::normalize(d.axis));
        btHingeConstraint* h;
        if (b) {
            btTransform ta = a.rb->getWorldTransform(), tb = b->rb->getWorldTransform();
            btTransform inv = tb.inverse();
            // Carries the pivot and axis from a's space through the world into b's, so both sides
            // agree at creation. With a at x = 1, b at x = 3, no rotation and a pivot at 0.5 in a,
            // the world point is 1.5 and b's pivot is -1.5.
            h = new btHingeConstraint(*a.rb, *b->rb, pivotA, inv * (ta * pivotA), axisA,
                                      inv.getBasis() * (ta.getBasis() * axisA));
        } else {
            h = new btHingeConstraint(*a.rb, pivotA, axisA);
        }
        if (d.useLimits) h->setLimit(glm::radians(d.minAngle), glm::radians(d.maxAngle));
        AddJoint(op.joint, d.body.index, d.connected.index, h);
    }
    void CreateCone(const TraceOp& op) {
        const auto& d = trace.cones[op.index];
        Body& a = bodies[d.body.index];
        Body* b = d.connected.index ? &bodies[d.connected.index] : nullptr;
        btTransform frameA = bullet::FrameAlong(d.anchor, d.twistAxis);
        btConeTwistConstraint* c;
        // The second frame is a's frame seen from b, so the joint starts without error at the
        // bodies' present poses.
        if (b)
            c = new btConeTwistConstraint(*a.rb, *b->rb, frameA,
                                          b->rb->getWorldTransform().inverse() * a.rb->getWorldTransform() * frameA);
        else
            c = new btConeTwistConstraint(*a.rb, frameA);
        c->setLimit(glm::radians(d.swing1), glm::radians(d.swing2), glm::radians(d.twist));
        AddJoint(op.joint, d.body.index, d.connected.index, c);
    }

    // Adds waiting bodies, wakes sleepers on moved statics, then runs the substeps. Forces and
    // kinematic targets set before the call are used up by it. Finally the state is hashed against
    // the trace until a first difference is found.
    void Step(float dt) {
        AddPending();
        WakeOnMovedStatics();
        int n = std::max(1, settings.substeps);
        float h = dt / static_cast<float>(n);
        special.clear();
        for (uint32_t i = 1; i < bodies.size(); ++i) {
            Body& b = bodies[i];
            if (!b.live) continue;
            // Damping depends on the step length, so it is worked out again only when dt or the
            // drag has changed.
            if (b.dampingStep != dt) {
                b.rb->setDamping(DampingFor(b.drag, dt), DampingFor(b.angularDrag, dt));
                b.dampingStep = dt;
            }
            // Only bodies with a kinematic target, gathered forces or triggers need work in each
            // substep; the rest are left to Bullet.
            if ((b.kinematic && b.hasTarget) || (!b.kinematic && b.hasForces) || !b.triggers.empty())
                special.push_back(i);
        }
        for (int k = 1; k <= n; ++k) {
            for (uint32_t i : special) {
                Body& b = bodies[i];
                if (b.kinematic) {
                    if (b.hasTarget) {
                        // Runs from 1/n to exactly 1: with four substeps the body is set at 0.25,
                        // 0.5, 0.75 and then on its target.
                        float f = static_cast<float>(k) / static_cast<float>(n);
                        btTransform t;
                        t.setOrigin(b.moveFrom.getOrigin().lerp(b.moveTo.getOrigin(), f));
                        t.setRotation(b.moveFrom.getRotation().slerp(b.moveTo.getRotation(), f));
                        b.rb->setWorldTransform(t);
                    }
                } else if (b.hasForces) {
                    // stepSimulation clears applied forces when it ends, so they are applied again
                    // for every substep.
                    b.rb->applyCentralForce(Bt(b.force));
                    b.rb->applyTorque(Bt(b.torque));
                    // Angular acceleration ignores inertia, so it goes straight into the velocity,
                    // h at a time, adding up to its value times dt over the Step. The angular
                    // factor keeps frozen axes still.
                    if (b.angularAcceleration != glm::vec3(0.0f))
                        b.rb->setAngularVelocity(b.rb->getAngularVelocity() +
                                                 Bt(b.angularAcceleration * h) * b.rb->getAngularFactor());
                }
                if (!b.triggers.empty()) PlaceTriggers(b, false);
            }
            // Zero maximum substeps makes Bullet advance exactly h in one step, with no time
            // carried over in its own accumulator.
            world->stepSimulation(h, 0, h);
            ProjectJoints();
        }
        for (uint32_t i : special) {
            Body& b = bodies[i];
            b.hasTarget = false;
            if (b.hasForces) {
                b.force = b.torque = b.angularAcceleration = glm::vec3(0.0f);
                b.hasForces = false;
            }
            // Places triggers at the body's final pose; their bounds are covered by aabbsStale
            // below.
            if (!b.triggers.empty()) PlaceTriggers(b, false);
        }
        aabbsStale = true;
        ++steps;
        // steps was just raised, so step 1 compares with entry 0. Once a difference is stored, no
        // more hashes are computed here, nor after the trace's hashes run out.
        if (firstDifferent < 0 && static_cast<size_t>(steps) <= trace.stepHashes.size() &&
            Hash() != trace.stepHashes[static_cast<size_t>(steps - 1)])
            firstDifferent = steps - 1;
    }

    // Builds a fresh world and adds the live objects in creation order. Pending lists are dropped
    // because every live body goes in here anyway, and the bounds are current because adding an
    // object computes them.
    void Rebuild() {
        pendingAdds.clear();
        aabbsStale = false;
        for (uint32_t c : movedStatics) colls[c].moved = false;
        movedStatics.clear();
        DestroyWorld();
        CreateWorld();
        for (auto [kind, id] : created) {
            if (kind == Kind::CreateBody) {
                Body& b = bodies[id];
                if (!b.live) continue;
                AddBody(b);
                if (!b.kinematic) ApplyGravity(b);
            } else if (kind == Kind::CreateCollider) {
                Coll& c = colls[id];
                if (c.live && c.object) AddObject(c);
            } else if (joints[id].live) {
                world->addConstraint(joints[id].c.get(), true);
            }
        }
    }

    // Does the search and discards the answer; only the counter changes. Waiting bodies and stale
    // bounds are dealt with first, so the query sees the world as it stands.
    void Query(const TraceOp& op) {
        AddPending();
        EnsureAabbs();
        ++queries;
        const btVector3 origin = Bt(op.pose.position);
        if (op.kind == Kind::OverlapSphere) {
            probeShape.setUnscaledRadius(std::max(op.y, 1e-4f));
            probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), origin));
            OverlapHits cb(op.mask, op.flag);
            world->contactTest(&probe, cb);
            return;
        }
        float len = glm::length(op.v);
        // The direction may have any nonzero length, and the distance is capped at a million so
        // that an endless ray still has a finite end point.
        btVector3 to = origin + Bt(op.v / len) * std::min(op.x, 1.0e6f);
        if (op.kind == Kind::Raycast) {
            RayHit cb(origin, to, op.mask, op.flag);
            world->rayTest(origin, to, cb);
        } else {
            btSphereShape ball(op.y);
            SweepHit cb(origin, to, op.mask, op.flag);
            world->convexSweepTest(&ball, btTransform(btQuaternion::getIdentity(), origin),
                                   btTransform(btQuaternion::getIdentity(), to), cb);
        }
    }

    // Covers position, rotation and linear velocity of live bodies in creation order. The order of
    // bodies and of values is part of the result, so changing either breaks the comparison with
    // the trace.
    uint64_t Hash() const {
        eng::physics::StateHasher h;
        for (auto [kind, id] : created) {
            if (kind != Kind::CreateBody || !bodies[id].live) continue;
            const btRigidBody& rb = *bodies[id].rb;
            const btTransform& t = rb.getWorldTransform();
            btQuaternion q = t.getRotation();
            const btVector3& v = rb.getLinearVelocity();
            for (float f : {t.getOrigin().x(), t.getOrigin().y(), t.getOrigin().z(), q.x(), q.y(),
                            q.z(), q.w(), v.x(), v.y(), v.z()})
                h.Add(f);
        }
        return h.h;
    }

    void Apply(const TraceOp& op) {
        Body* b = op.body ? &bodies[op.body] : nullptr;
        switch (op.kind) {
            case Kind::CreateBody: CreateBody(op); break;
            // Joints and triggers go first, while the body they refer to still exists. The loops
            // end because each call takes its number off the list. Solid parts are reset directly
            // after the body has left the world, which avoids choosing a new shape for every part.
            case Kind::DestroyBody: {
                while (!b->joints.empty()) DestroyJointAt(b->joints.back());
                while (!b->triggers.empty()) DestroyCollAt(b->triggers.back());
                RemoveBody(*b);
                for (uint32_t p : b->parts) colls[p] = Coll{};
                *b = Body{};
                break;
            }
            case Kind::SetBodyPose: {
                btTransform t = Bt(op.pose);
                b->rb->setWorldTransform(t);
                // A teleport sets the interpolation transform too, so the jump is not taken for
                // motion, and the next line drops any pending kinematic move.
                b->rb->setInterpolationWorldTransform(t);
                b->hasTarget = false;
                if (!b->kinematic) b->rb->activate(true);
                if (b->inWorld) world->updateSingleAabb(b->rb.get());
                PlaceTriggers(*b, true);
                break;
            }
            case Kind::MoveKinematic:
                // The first move since the last Step fixes the start; further ones change only the
                // target, so the sweep still begins where the body really is.
                if (!b->hasTarget) b->moveFrom = b->rb->getWorldTransform();
                b->moveTo = Bt(op.pose);
                b->hasTarget = true;
                break;
            case Kind::SetVelocity:
                b->rb->setLinearVelocity(Bt(op.v) * b->rb->getLinearFactor());
                // A zero velocity does not wake a sleeping body.
                if (glm::dot(op.v, op.v) > 0) b->rb->activate(true);
                break;
            case Kind::SetAngularVelocity:
                b->rb->setAngularVelocity(Bt(op.v) * b->rb->getAngularFactor());
                if (glm::dot(op.v, op.v) > 0) b->rb->activate(true);
                break;
            case Kind::AddForce: {
                b->rb->activate(true);
                float m = std::max(b->mass, 1e-4f);
                // Continuous modes are gathered for the next Step, acceleration as force times
                // mass: 3 on a mass of 2 adds 6. The other modes act at once, and a velocity
                // change is multiplied by the mass because the impulse divides by it again.
                if (op.mode == ForceMode::Force || op.mode == ForceMode::Acceleration) {
                    b->force += op.mode == ForceMode::Force ? op.v : op.v * m;
                    b->hasForces = true;
                } else {
                    b->rb->applyCentralImpulse(Bt(op.mode == ForceMode::Impulse ? op.v : op.v * m));
                }
                break;
            }
            case Kind::AddTorque:
                b->rb->activate(true);
                if (op.mode == ForceMode::Force) {
                    b->torque += op.v;
                    b->hasForces = true;
                } else if (op.mode == ForceMode::Acceleration) {
                    // Kept apart from torque because it must not be divided by the inertia.
                    b->angularAcceleration += op.v;
                    b->hasForces = true;
                } else if (op.mode == ForceMode::Impulse) {
                    b->rb->applyTorqueImpulse(Bt(op.v));
                } else {
                    b->rb->setAngularVelocity(b->rb->getAngularVelocity() + Bt(op.v) * b->rb->getAngularFactor());
                }
                break;
            case Kind::SetKinematic:
                // A move still pending is completed at once, so the body changes mode at its
                // target and not at its old pose.
                if (b->hasTarget) {
                    b->rb->setWorldTransform(b->moveTo);
                    b->hasTarget = false;
                }
                b->kinematic = op.flag;
                ApplyKinematicState(*b);
                Refresh(b->rb.get());
                for (uint32_t t : b->triggers) Refresh(colls[t].object.get());
                break;
            case Kind::SetMass:
                b->mass = op.x;
                ApplyMass(*b);
                break;
            case Kind::SetDrag:
                b->drag = op.x;
                b->angularDrag = op.y;
                // Makes the next Step compute the damping again even if dt is unchanged.
                b->dampingStep = -1.0f;
                break;
            case Kind::SetUseGravity:
                b->useGravity = op.flag;
                if (!b->kinematic) ApplyGravity(*b);
                b->rb->activate(true);
                break;
            case Kind::SetConstraints:
                b->constraints = op.mask;
                ApplyConstraints(*b);
                break;
            case Kind::SetBodyLayer:
                // Reaches the body's solid parts, which share this tag; triggers carry a layer of
                // their own.
                b->tag.layer = op.layer;
                Refresh(b->rb.get());
                break;
            case Kind::CreateCollider: CreateColl(op); break;
            case Kind::DestroyCollider: DestroyCollAt(op.collider); break;
            case Kind::SetColliderShape: {
                Coll& c = colls[op.collider];
                const ShapeDesc& shape = trace.shapes[op.index];
                // A sphere with its own object is resized in place, without leaving the world. A
                // sphere that is a body part takes the longer way, as the body's shape and mass
                // depend on it.
                if (c.object && shape.type == ShapeType::Sphere && c.desc.type == ShapeType::Sphere) {
                    c.desc = shape;
                    c.pose = op.pose;
                    static_cast<btSphereShape*>(c.shape.get())->setUnscaledRadius(std::max(shape.radius, 1e-4f));
                    c.object->setWorldTransform(CollWorld(c));
                    if (UpdateAabb(c.object.get()) && c.body == 0) bullet::KeepAmongMoving(c.object.get());
                    break;
                }
                c.desc = trace.shapes[op.index];
                c.pose = op.pose;
                // Keeps the old shape alive until the end of the case, since the object or body
                // points at it until the new one is installed.
                std::unique_ptr<btCollisionShape> old = std::move(c.shape);
                c.shape.reset(MakeShape(c.desc));
                if (c.object) {
                    world->removeCollisionObject(c.object.get());
                    c.object->setCollisionShape(c.shape.get());
                    c.object->setWorldTransform(CollWorld(c));
                    AddObject(c);
                } else {
                    Body& cb = bodies[c.body];
                    // The collider is taken out and appended again, so it ends up last in both
                    // lists: changing 5 in 5, 8, 9 gives 9, 8, 5, with 9 taking child 0 and 5
                    // taking child 2.
                    cb.compound->removeChildShapeByIndex(c.child);
                    cb.parts[static_cast<size_t>(c.child)] = cb.parts.back();
                    cb.parts.pop_back();
                    if (c.child < static_cast<int>(cb.parts.size()))
                        colls[cb.parts[static_cast<size_t>(c.child)]].child = c.child;
                    c.child = static_cast<int>(cb.parts.size());
                    cb.parts.push_back(op.collider);
                    cb.compound->addChildShape(Bt(op.pose), c.shape.get());
                    ShapeChanged(cb);
                }
                break;
            }
            case Kind::SetColliderPose: {
                Coll& c = colls[op.collider];
                c.pose = op.pose;
                if (c.object) {
                    c.object->setWorldTransform(CollWorld(c));
                    if (UpdateAabb(c.object.get()) && c.body == 0) bullet::KeepAmongMoving(c.object.get());
                    // The flag keeps a collider moved several times between steps from being
                    // listed twice.
                    if (c.body == 0 && !c.moved) {
                        c.moved = true;
                        movedStatics.push_back(op.collider);
                    }
                } else {
                    Body& cb = bodies[c.body];
                    cb.compound->updateChildTransform(c.child, Bt(op.pose), true);
                    // Moving a lone part to or from identity changes whether the body can use its
                    // shape directly, and that needs the full ShapeChanged; otherwise new bounds
                    // are enough.
                    bool direct = cb.parts.size() == 1 && IsIdentity(op.pose);
                    if (direct != cb.direct)
                        ShapeChanged(cb);
                    else if (cb.inWorld)
                        world->updateSingleAabb(cb.rb.get());
                }
                break;
            }
            case Kind::SetColliderLayer: {
                Coll& c = colls[op.collider];
                // A solid part has no object and follows its body's layer, so this op changes
                // nothing for it.
                if (c.object) {
                    c.tag.layer = op.layer;
                    Refresh(c.object.get());
                }
                break;
            }
            case Kind::CreateHinge: CreateHinge(op); break;
            case Kind::CreateConeTwist: CreateCone(op); break;
            case Kind::DestroyJoint: DestroyJointAt(op.joint); break;
            case Kind::SetLayerCollision: {
                // Called for both orders of the pair to keep the table symmetric, which PairFilter
                // relies on. All proxies are then remade, since existing pairs were judged by the
                // old rows.
                auto set = [&](int a, int c) {
                    if (op.flag) rows[a] |= 1u << c;
                    else rows[a] &= ~(1u << c);
                };
                set(op.layer, op.other);
                set(op.other, op.layer);
                for (Body& x : bodies)
                    if (x.live) Refresh(x.rb.get());
                for (Coll& c : colls)
                    if (c.live && c.object) Refresh(c.object.get());
                break;
            }
            case Kind::SetGravity:
                settings.gravity = op.v;
                world->setGravity(Bt(op.v));
                // Each body holds its own copy of gravity, so changing the world's value alone
                // would not reach bodies already added. They are also woken, or sleepers would
                // ignore the change.
                for (Body& x : bodies)
                    if (x.live && !x.kinematic) {
                        ApplyGravity(x);
                        x.rb->activate(true);
                    }
                break;
            case Kind::Step: Step(op.x); break;
            case Kind::Rebuild: Rebuild(); break;
            case Kind::Raycast:
            case Kind::SphereCast:
            case Kind::OverlapSphere: Query(op); break;
        }
    }
};

BareBullet::BareBullet(const eng::physics::BulletTrace& trace) : impl_(std::make_unique<Impl>(trace)) {}
BareBullet::~BareBullet() = default;

// Applies ops from up to but not including to, stopping at the end of the trace. State carries
// over between calls, so a trace can be run in consecutive pieces.
void BareBullet::Run(size_t from, size_t to) {
    const auto& ops = impl_->trace.ops;
    for (size_t i = from; i < to && i < ops.size(); ++i) impl_->Apply(ops[i]);
}

uint64_t BareBullet::StateHash() const { return impl_->Hash(); }
// Counted from zero; -1 means that no compared step has differed so far.
int64_t BareBullet::firstDifferentStep() const { return impl_->firstDifferent; }

int64_t BareBullet::steps() const { return impl_->steps; }
int64_t BareBullet::queries() const { return impl_->queries; }

}  // namespace bench
