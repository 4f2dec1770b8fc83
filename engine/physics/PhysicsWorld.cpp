// The physics subsystem: component registration, scene-graph sync, stepping, event dispatch.
#include "physics/PhysicsWorld.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "core/GameObject.h"
#include "core/Guard.h"
#include "core/Transform.h"
#include "physics/Collider.h"
#include "physics/Joint.h"
#include "physics/Rigidbody.h"

namespace eng {
namespace {

// Mirrors the scene's rigidbodies, colliders and joints into a Bullet world and carries results
// back. Registering a component takes an entry and sets dirty_; Flush later makes the Bullet
// objects, bodies before colliders before joints. Each fixed step syncs changed fields and
// transforms into Bullet, steps, writes poses back and then calls the contact and trigger
// handlers. Queries sync first when the last sync is out of date. Colliders travel through Bullet
// as packed handles, which are resolved again on the way out.
uint64_t Pack(HandleId h) {
    return (static_cast<uint64_t>(h.generation) << 32) | h.index;
}
// The inverse of Pack: the index is in the low 32 bits and the generation in the high 32.
// Generation 2 with index 5 packs to 0x0000000200000005.
HandleId Unpack(uint64_t u) {
    return HandleId{static_cast<uint32_t>(u & 0xffffffffu), static_cast<uint32_t>(u >> 32)};
}

// Positions must match exactly, while rotations get a small tolerance. The absolute value is
// needed because q and -q are the same rotation. Callers compare with the pose last sent, so tiny
// turns add up until they pass the tolerance.
bool SamePose(const physics::Pose& a, const physics::Pose& b) {
    return glm::all(glm::equal(a.position, b.position)) &&
           std::abs(glm::dot(a.rotation, b.rotation)) >= 1.0f - 1e-7f;
}

bool SameShape(const physics::ShapeDesc& a, const physics::ShapeDesc& b) {
    return a.type == b.type && a.halfExtents == b.halfExtents && a.radius == b.radius &&
           a.height == b.height && a.direction == b.direction;
}

const physics::WorldSettings kDefaults{};

}  // namespace

// One slot per registered Rigidbody, holding the values last given to Bullet. SyncBodies compares
// the component's public fields with these copies and sends the differences.
struct PhysicsWorld::BodyEntry {
    Rigidbody* rb = nullptr;
    Transform* tf = nullptr;  // rb's transform, cached: the step reads it for every body
    physics::BodyId id;
    bool live = false;
    // Separate from live: an entry is live from registration, but has a Bullet body only after
    // CreateBodyFor.
    bool created = false;
    // The transform version last exchanged with Bullet; a different one means that something else
    // moved the object.
    uint64_t version = 0;
    int layer = 0;
    float mass = 1, drag = 0, angularDrag = 0, friction = 0.5f;
    bool useGravity = true, kinematic = false;
    int constraints = 0;
};

// One slot per registered Collider, with a copy of what its Bullet collider was last built or
// updated from.
struct PhysicsWorld::ColliderEntry {
    Collider* c = nullptr;
    Transform* tf = nullptr;
    physics::ColliderId id;
    // Index into bodies_, or -1 for a static collider.
    int body = -1;
    bool live = false;
    // True while the index waits in pendingColliders_, which keeps it from being queued twice.
    bool pending = false;
    uint64_t version = 0;
    Transform* parent = nullptr;
    int layer = 0;
    bool trigger = false;
    Vec3 center{0.0f};
    Vec3 scale{1.0f};
    Vec3 localScale{1.0f};
    bool onBodyObject = false;  // a part on the body's own object: its body-space pose is fixed
    physics::ShapeDesc shape;
    physics::Pose pose;
};

// A live entry whose id is not alive in Bullet is a joint still to be made; SyncJoints looks for
// exactly these.
struct PhysicsWorld::JointEntry {
    Joint* j = nullptr;
    physics::JointId id;
    bool live = false;
};

PhysicsWorld::PhysicsWorld() : bullet_(std::make_unique<physics::BulletWorld>()) {
    contactScratch_.reserve(16);
    overlapScratch_.reserve(64);
}

PhysicsWorld::~PhysicsWorld() {
    // Components that outlive the world (never in the engine's own order) must not call back.
    for (auto& b : bodies_)
        if (b.live) b.rb->world_ = nullptr, b.rb->entry_ = -1;
    for (auto& c : colliders_)
        if (c.live) c.c->world_ = nullptr, c.c->entry_ = -1;
    for (auto& j : joints_)
        if (j.live) j.j->world_ = nullptr, j.j->entry_ = -1;
}

// Adds the subsystem to the engine on first use, so registering the first component is enough to
// bring physics up. Find is the variant that creates nothing and may return null.
PhysicsWorld& PhysicsWorld::Current() {
    Engine& e = Engine::Current();
    if (PhysicsWorld* w = e.Get<PhysicsWorld>()) return *w;
    return e.AddSubsystem<PhysicsWorld>();
}

PhysicsWorld* PhysicsWorld::Find() {
    Engine* e = Engine::TryCurrent();
    return e ? e->Get<PhysicsWorld>() : nullptr;
}

// ---------------------------------------------------------------------------------------------
// Registration

// The lowest free entry first: the step walks entries in index order, and the order in which
// moved colliders reach Bullet's broad phase shapes its pair order. Taking the lowest index
// makes that order depend only on what is registered now, not on what came and went before
// (after a reload, entries are handed out exactly as in a fresh world).
template <class E>
static int AllocateEntry(std::vector<E>& list, std::vector<int>& freeList) {
    int i;
    if (!freeList.empty()) {
        // With std::greater the free list is a min-heap: pop_heap moves the smallest index to the
        // back. After 5, 2 and 7 are freed, the next allocation gets 2.
        std::pop_heap(freeList.begin(), freeList.end(), std::greater<int>());
        i = freeList.back();
        freeList.pop_back();
        list[static_cast<size_t>(i)] = E{};
    } else {
        i = static_cast<int>(list.size());
        list.emplace_back();
        // There can't be more free indices than entries, so with this capacity the push_back in
        // FreeEntry does not allocate.
        if (freeList.capacity() < list.capacity()) freeList.reserve(list.capacity());
    }
    list[static_cast<size_t>(i)].live = true;
    return i;
}

// The caller clears the entry and frees its index once; a second push would hand the same slot to
// two components.
static void FreeEntry(std::vector<int>& freeList, int i) {
    freeList.push_back(i);
    std::push_heap(freeList.begin(), freeList.end(), std::greater<int>());
}

void PhysicsWorld::Register(Rigidbody& rb) {
    int i = AllocateEntry(bodies_, freeBodies_);
    bodies_[static_cast<size_t>(i)].rb = &rb;
    bodies_[static_cast<size_t>(i)].tf = &rb.transform();
    rb.entry_ = i;
    rb.world_ = this;
    pendingBodies_.push_back(i);
    // Colliders on this object or below it may now have a nearer body than before, or their first
    // one, so they are queued to be resolved again.
    MarkSubtree(rb.transform());
    dirty_ = true;
}

// A pending entry that goes leaves the pending list: its index may be handed to a newcomer,
// which must be made in its own turn, not in the place of the one that went.
static void Unpend(std::vector<int>& pending, int i) {
    pending.erase(std::remove(pending.begin(), pending.end(), i), pending.end());
}

void PhysicsWorld::Unregister(Rigidbody& rb) {
    // The entry index doubles as the registered flag, so a repeated call does nothing.
    if (rb.entry_ < 0) return;
    int i = rb.entry_;
    BodyEntry& e = bodies_[static_cast<size_t>(i)];
    if (e.created)
        bullet_->DestroyBody(e.id);
    else
        Unpend(pendingBodies_, i);
    // The body's colliders stay registered but lose their Bullet id. Queued again, each one joins
    // the next registered body up the hierarchy at the next Flush, or becomes static when there is
    // none.
    for (size_t k = 0; k < colliders_.size(); ++k) {
        ColliderEntry& c = colliders_[k];
        if (!c.live || c.body != i) continue;
        c.id = {};
        c.body = -1;
        if (!c.pending) {
            c.pending = true;
            pendingColliders_.push_back(static_cast<int>(k));
        }
    }
    e = BodyEntry{};
    FreeEntry(freeBodies_, i);
    rb.entry_ = -1;
    rb.world_ = nullptr;
    dirty_ = true;
}

void PhysicsWorld::Register(Collider& c) {
    int i = AllocateEntry(colliders_, freeColliders_);
    // Taken after AllocateEntry, because growing the vector there moves the entries and would
    // leave an earlier reference dangling.
    ColliderEntry& e = colliders_[static_cast<size_t>(i)];
    e.c = &c;
    e.tf = &c.transform();
    e.pending = true;
    c.entry_ = i;
    c.world_ = this;
    pendingColliders_.push_back(i);
    dirty_ = true;
}

void PhysicsWorld::Unregister(Collider& c) {
    if (c.entry_ < 0) return;
    ColliderEntry& e = colliders_[static_cast<size_t>(c.entry_)];
    // A collider still waiting for its first Flush, or queued again after its body went, has no
    // live Bullet object to destroy.
    if (bullet_->IsAlive(e.id)) bullet_->DestroyCollider(e.id);
    if (e.pending) Unpend(pendingColliders_, c.entry_);
    e = ColliderEntry{};
    FreeEntry(freeColliders_, c.entry_);
    c.entry_ = -1;
    c.world_ = nullptr;
}

// Joints have no pending list: dirty_ makes the next Flush run SyncJoints, which scans the entries
// for joints not yet made.
void PhysicsWorld::Register(Joint& j) {
    int i = AllocateEntry(joints_, freeJoints_);
    joints_[static_cast<size_t>(i)].j = &j;
    j.entry_ = i;
    j.world_ = this;
    dirty_ = true;
}

void PhysicsWorld::Unregister(Joint& j) {
    if (j.entry_ < 0) return;
    JointEntry& e = joints_[static_cast<size_t>(j.entry_)];
    if (bullet_->IsAlive(e.id)) bullet_->DestroyJoint(e.id);
    e = JointEntry{};
    FreeEntry(freeJoints_, j.entry_);
    j.entry_ = -1;
    j.world_ = nullptr;
}

// Queues the registered colliders of the whole subtree, also those below a nested Rigidbody. For
// these ResolveCollider finds the same body again and returns early. It leaves dirty_ to the
// caller.
void PhysicsWorld::MarkSubtree(Transform& t) {
    for (const auto& comp : t.gameObject().components()) {
        auto* c = dynamic_cast<Collider*>(comp.get());
        if (!c || c->entry_ < 0 || c->world_ != this) continue;
        ColliderEntry& e = colliders_[static_cast<size_t>(c->entry_)];
        if (!e.pending) {
            e.pending = true;
            pendingColliders_.push_back(c->entry_);
        }
    }
    for (Transform* child : t.children()) MarkSubtree(*child);
}

// Flushes first, so a body registered a moment ago already has its Bullet id. An unregistered body
// gives a default id.
physics::BodyId PhysicsWorld::BodyOf(const Rigidbody& rb) {
    if (rb.entry_ < 0) return {};
    Flush();
    return bodies_[static_cast<size_t>(rb.entry_)].id;
}

Rigidbody* PhysicsWorld::AttachedBody(const Collider& c) {
    if (c.entry_ < 0) return nullptr;
    Flush();
    int b = colliders_[static_cast<size_t>(c.entry_)].body;
    return b >= 0 ? bodies_[static_cast<size_t>(b)].rb : nullptr;
}

// Does not flush, so a joint reads as unconnected between its registration and the next Flush.
bool PhysicsWorld::JointConnected(const Joint& j) const {
    return j.entry_ >= 0 && bullet_->IsAlive(joints_[static_cast<size_t>(j.entry_)].id);
}

// Updates the record alone, so the next SyncBodies sees no difference and does not call
// SetKinematic. The caller must have told Bullet itself.
void PhysicsWorld::NoteKinematic(const Rigidbody& rb) {
    if (rb.entry_ >= 0) bodies_[static_cast<size_t>(rb.entry_)].kinematic = rb.isKinematic;
}

// Likewise for the pose: with the current version recorded, SyncBodies does not send this
// transform change to Bullet.
void PhysicsWorld::NoteTransform(const Rigidbody& rb) {
    if (rb.entry_ >= 0) bodies_[static_cast<size_t>(rb.entry_)].version = rb.transform().version();
}

// ---------------------------------------------------------------------------------------------
// Making Bullet objects

void PhysicsWorld::CreateBodyFor(int index) {
    BodyEntry& e = bodies_[static_cast<size_t>(index)];
    // Flush, ResolveCollider and SyncJoints all call this; whichever comes first makes the body
    // and later calls return here.
    if (!e.live || e.created) return;
    Rigidbody& rb = *e.rb;
    Transform& t = rb.transform();
    physics::BodyDesc d;
    d.pose = {t.position(), t.rotation()};
    d.mass = rb.mass;
    d.drag = rb.drag;
    d.angularDrag = rb.angularDrag;
    d.friction = rb.friction;
    d.useGravity = rb.useGravity;
    d.kinematic = rb.isKinematic;
    d.constraints = static_cast<uint32_t>(rb.constraints);
    d.layer = rb.gameObject().layer();
    d.user = Pack(rb.handle());
    e.id = bullet_->CreateBody(d);
    e.created = true;
    e.version = t.version();
    e.layer = d.layer;
    e.mass = d.mass;
    e.drag = d.drag;
    e.angularDrag = d.angularDrag;
    e.friction = d.friction;
    e.useGravity = d.useGravity;
    e.kinematic = d.kinematic;
    e.constraints = rb.constraints;
}

// The collider's pose in world space, or relative to the body when there is one. The offset is
// turned by the inverse body rotation and stays in world units. For a body at (10, 0, 0) turned 90
// degrees about Y, a centre at world (12, 1, 0) becomes (0, 1, 2).
physics::Pose PhysicsWorld::ColliderPose(const Collider& c, const Transform* body) const {
    const Transform& t = c.transform();
    Quat rot = t.rotation();
    Vec3 pos = t.TransformPoint(c.center);
    if (!body) return {pos, rot};
    Quat inv = glm::inverse(body->rotation());
    return {inv * (pos - body->position()), glm::normalize(inv * rot)};
}

void PhysicsWorld::ResolveCollider(int index) {
    ColliderEntry& e = colliders_[static_cast<size_t>(index)];
    e.pending = false;
    if (!e.live) return;
    Collider& c = *e.c;
    // The nearest registered body on this object or an ancestor.
    int body = -1;
    // Walks from the collider's own object up to the root and stops at the first registered body.
    // A Rigidbody without an entry is passed over, so the collider can join one further up.
    for (Transform* t = &c.transform(); t && body < 0; t = t->parent())
        for (const auto& comp : t->gameObject().components()) {
            auto* rb = dynamic_cast<Rigidbody*>(comp.get());
            if (rb && rb->entry_ >= 0 && rb->world_ == this) {
                body = rb->entry_;
                break;
            }
        }
    if (body >= 0) CreateBodyFor(body);
    // Nothing that needs a new Bullet collider has changed, so the existing one is kept. A
    // different body or trigger flag falls through to a rebuild.
    if (bullet_->IsAlive(e.id) && e.body == body && e.trigger == c.isTrigger) return;
    if (bullet_->IsAlive(e.id)) bullet_->DestroyCollider(e.id);

    Transform& t = c.transform();
    // Sizes must not be negative: a mirrored scale of (-2, 1, 1) gives a shape scaled by (2, 1,
    // 1).
    Vec3 scale = glm::abs(t.lossyScale());
    physics::ColliderDesc d;
    d.shape = c.WorldShape(scale);
    const Transform* bodyTf =
        body >= 0 ? &bodies_[static_cast<size_t>(body)].rb->transform() : nullptr;
    d.pose = ColliderPose(c, bodyTf);
    d.body = body >= 0 ? bodies_[static_cast<size_t>(body)].id : physics::BodyId{};
    d.isTrigger = c.isTrigger;
    d.layer = c.gameObject().layer();
    d.user = Pack(c.handle());
    e.id = bullet_->CreateCollider(d);
    e.body = body;
    // From here on the entry records what was just built, so that the next SyncColliders finds no
    // difference to send.
    e.version = t.version();
    e.parent = t.parent();
    e.layer = d.layer;
    e.trigger = c.isTrigger;
    e.center = c.center;
    e.scale = scale;
    e.localScale = t.localScale();
    e.onBodyObject = bodyTf == &t;
    e.shape = d.shape;
    e.pose = d.pose;
}

void PhysicsWorld::Flush() {
    if (!dirty_) return;
    // Cleared before the work, so a nested call returns at once and a registration made meanwhile
    // sets it again for the next Flush.
    dirty_ = false;
    // Bodies go first, in registration order, because colliders and joints refer to them by Bullet
    // id.
    for (size_t k = 0; k < pendingBodies_.size(); ++k) CreateBodyFor(pendingBodies_[k]);
    pendingBodies_.clear();
    for (size_t k = 0; k < pendingColliders_.size(); ++k) ResolveCollider(pendingColliders_[k]);
    pendingColliders_.clear();
    SyncJoints();
}

// ---------------------------------------------------------------------------------------------
// Sync

void PhysicsWorld::SyncBodies() {
    for (BodyEntry& e : bodies_) {
        if (!e.live || !e.created) continue;
        Rigidbody& rb = *e.rb;
        // Handled before the pose below, which picks its Bullet call by e.kinematic; a body
        // switched and moved together then takes the path of its new mode.
        if (rb.isKinematic != e.kinematic) {
            bullet_->SetKinematic(e.id, rb.isKinematic);
            e.kinematic = rb.isKinematic;
        }
        if (rb.mass != e.mass) bullet_->SetMass(e.id, e.mass = rb.mass);
        if (rb.drag != e.drag || rb.angularDrag != e.angularDrag) {
            e.drag = rb.drag;
            e.angularDrag = rb.angularDrag;
            bullet_->SetDrag(e.id, e.drag, e.angularDrag);
        }
        if (rb.friction != e.friction) bullet_->SetFriction(e.id, e.friction = rb.friction);
        if (rb.useGravity != e.useGravity)
            bullet_->SetUseGravity(e.id, e.useGravity = rb.useGravity);
        if (rb.constraints != e.constraints) {
            e.constraints = rb.constraints;
            bullet_->SetConstraints(e.id, static_cast<uint32_t>(e.constraints));
        }
        int layer = rb.gameObject().layer();
        if (layer != e.layer) bullet_->SetBodyLayer(e.id, e.layer = layer);
        Transform& t = *e.tf;
        uint64_t v = t.version();
        // WriteBack stores the version it causes, so a pose that came from the simulation does not
        // count as a move here.
        if (v != e.version) {
            physics::Pose p{t.position(), t.rotation()};
            if (e.kinematic)
                bullet_->MoveKinematic(e.id, p);
            else
                bullet_->SetBodyPose(e.id, p);
            e.version = v;
        }
    }
}

void PhysicsWorld::SyncColliders() {
    for (size_t k = 0; k < colliders_.size(); ++k) {
        ColliderEntry& e = colliders_[k];
        // Pending colliders are left to Flush, which builds them from their current values.
        if (!e.live || e.pending) continue;
        Collider& c = *e.c;
        Transform& t = *e.tf;
        // A new parent can mean a different body, and a new trigger flag needs a new Bullet
        // collider. After resolving, the checks below run against fresh records.
        if (c.isTrigger != e.trigger || t.parent() != e.parent) {
            e.parent = t.parent();
            ResolveCollider(static_cast<int>(k));
            if (!bullet_->IsAlive(e.id)) continue;
        }
        int layer = c.gameObject().layer();
        if (layer != e.layer) bullet_->SetColliderLayer(e.id, e.layer = layer);
        // A part on the body's own object moves with the body: only its scale can change it
        // (through its own local scale; a parent's scale change is not followed).
        uint64_t v = e.onBodyObject ? e.version : t.version();
        bool moved = v != e.version;
        // The local scale is compared separately because a part on the body's own object keeps
        // moved false.
        if (moved || t.localScale() != e.localScale) {
            e.localScale = t.localScale();
            e.scale = glm::abs(t.lossyScale());
        }
        // Radius, size and the like are plain public fields with no change flag, so the shape is
        // computed on each pass and compared with the last one sent.
        physics::ShapeDesc shape = c.WorldShape(e.scale);
        bool reshaped = !SameShape(shape, e.shape) || c.center != e.center;
        e.version = v;
        if (!moved && !reshaped) continue;
        const Transform* bodyTf = e.body >= 0 ? bodies_[static_cast<size_t>(e.body)].tf : nullptr;
        physics::Pose pose = ColliderPose(c, bodyTf);
        if (reshaped) {
            e.shape = shape;
            e.center = c.center;
            e.pose = pose;
            bullet_->SetColliderShape(e.id, shape, pose);
        } else if (!SamePose(pose, e.pose)) {
            // Reached when the pose relative to the body differs from the one last sent. A child
            // carried along by its body can have a new version yet the same relative pose, and
            // then Bullet is not called.
            e.pose = pose;
            bullet_->SetColliderPose(e.id, pose);
        }
    }
}

void PhysicsWorld::SyncJoints() {
    for (JointEntry& e : joints_) {
        // Joints still waiting for a body are tried again on each sync, and one whose constraint
        // is gone is made anew.
        if (!e.live || bullet_->IsAlive(e.id)) continue;
        Joint& j = *e.j;
        Rigidbody* self = j.GetComponent<Rigidbody>();
        if (!self || self->entry_ < 0 || self->world_ != this) continue;
        physics::BodyId other;
        // Tells an unset reference from one whose body is not there yet. The first leaves `other`
        // at its default and ties the joint to the world; the second must wait, or it would be
        // tied to the world by mistake.
        if (j.connectedBody.id().index != 0) {
            Rigidbody* rb = j.connectedBody.get();
            if (!rb || rb->entry_ < 0 || rb->world_ != this) continue;  // wait for it
            CreateBodyFor(rb->entry_);
            other = bodies_[static_cast<size_t>(rb->entry_)].id;
        }
        CreateBodyFor(self->entry_);
        // Body space carries no scale, so the anchor is scaled here: (0, 1, 0) on an object scaled
        // by 2 becomes (0, 2, 0). The axis is a direction and is passed as it is.
        Vec3 anchor = j.anchor * j.transform().lossyScale();
        e.id = j.Create(*bullet_, bodies_[static_cast<size_t>(self->entry_)].id, other, anchor,
                        j.axis);
    }
}

void PhysicsWorld::SyncTransforms() {
    Flush();
    SyncBodies();
    SyncColliders();
    // Flush runs SyncJoints only when something was registered or a body removed; this call also
    // picks up joints that were waiting on other changes.
    SyncJoints();
    if (Engine* eng = Engine::TryCurrent()) {
        syncedFrame_ = eng->time().frameCount;
        syncedFixedTime_ = eng->time().fixedTime;
    }
}

void PhysicsWorld::SyncForQuery() {
    Engine* eng = Engine::TryCurrent();
    // One sync serves all queries of the same frame and fixed time: of 100 rays cast in a row, the
    // first one syncs. A transform moved after that needs an explicit SyncTransforms to be seen.
    if (dirty_ || !eng || eng->time().frameCount != syncedFrame_ ||
        eng->time().fixedTime != syncedFixedTime_)
        SyncTransforms();
}

void PhysicsWorld::WriteBack() {
    for (BodyEntry& e : bodies_) {
        physics::Pose p;
        if (!e.live || !e.created || e.kinematic || !bullet_->AwakePose(e.id, p)) continue;
        Transform& t = *e.tf;
        t.SetPositionAndRotation(p.position, p.rotation);
        // Without this the next SyncBodies would take the simulated motion for a move by game code
        // and set the body's pose again.
        e.version = t.version();
    }
}

// ---------------------------------------------------------------------------------------------
// The step

void PhysicsWorld::FixedStep(float dt) {
    // Game changes go in before the step, and poses come back before Dispatch, so handlers see
    // transforms as they are after the step.
    SyncTransforms();
    bullet_->Step(dt);
    ++steps_;
    WriteBack();
    Dispatch();
    // Handlers may have moved things; the next query syncs again.
    syncedFrame_ = -1;
}

void PhysicsWorld::SceneUnloading(Scene& scene) {
    (void)scene;
    // Gravity and the trigger setting belong to the world, not to a scene, so they are reset here.
    // A PhysicsSettings component in the next scene then applies its own values in OnCreate.
    bullet_->SetGravity(kDefaults.gravity);
    queriesHitTriggers = true;
}

void PhysicsWorld::SceneLoaded(Scene& scene) {
    (void)scene;
    Flush();
    bullet_->Rebuild();
    // Part of the load, not of its first frame: the new scene's poses are read once here (they
    // all match what was just built, so nothing moves).
    SyncTransforms();
}

Collider* PhysicsWorld::ColliderFromUser(uint64_t user) const {
    // The cast relies on the value having been packed from a Collider's handle, as ResolveCollider
    // does. Callers must expect null for a collider that is gone.
    return static_cast<Collider*>(HandleTable::Resolve(Unpack(user)));
}

void PhysicsWorld::Dispatch() {
    auto contacts = bullet_->NewContacts();
    for (const physics::ContactEvent& e : contacts) {
        // Each contact is told to both sides, A first. DeliverContact checks both colliders anew,
        // since a handler on the first side may have destroyed one.
        DeliverContact(e, true);
        DeliverContact(e, false);
    }
    auto triggers = bullet_->NewTriggers();
    for (const physics::TriggerEvent& e : triggers) {
        if (!bullet_->IsAlive(e.a) || !bullet_->IsAlive(e.b)) continue;
        Collider* a = ColliderFromUser(e.userA);
        Collider* b = ColliderFromUser(e.userB);
        if (!a || !b) continue;
        // These references turn empty if a handler destroys a collider, so the second delivery
        // does not touch a dead object.
        Ref<Collider> ra(a), rb(b);
        DeliverTrigger(*a, *b);
        if (ra && rb && bullet_->IsAlive(e.a) && bullet_->IsAlive(e.b)) DeliverTrigger(*b, *a);
    }
}

namespace {
// Calls f on every enabled component of the object and, for a compound part, of its body's
// object, while `stillValid` holds.
template <class Valid, class F>
void ForReceivers(GameObject& own, GameObject* bodyObject, Valid&& stillValid, F&& f) {
    // When the body sits on the collider's own object the second slot is null, so its components
    // are not called twice.
    GameObject* objects[2] = {&own, bodyObject && bodyObject != &own ? bodyObject : nullptr};
    for (GameObject* go : objects) {
        if (!go) continue;
        Ref<GameObject> ref(go);
        // Indexes and rereads the size on each round, because a handler may add or remove
        // components, which would invalidate iterators. The Ref stops the loop if the object
        // itself is destroyed.
        for (size_t i = 0; ref && i < go->components().size(); ++i) {
            if (!stillValid()) return;
            Component* comp = go->components()[i].get();
            if (comp->isActiveAndEnabled()) f(*comp);
        }
    }
}
}  // namespace

void PhysicsWorld::DeliverContact(const physics::ContactEvent& e, bool sideA) {
    physics::ColliderId selfId = sideA ? e.a : e.b, otherId = sideA ? e.b : e.a;
    if (!bullet_->IsAlive(selfId) || !bullet_->IsAlive(otherId)) return;
    Collider* self = ColliderFromUser(sideA ? e.userA : e.userB);
    Collider* other = ColliderFromUser(sideA ? e.userB : e.userA);
    if (!self || !other) return;
    Rigidbody* selfRb = AttachedBody(*self);
    Rigidbody* otherRb = AttachedBody(*other);

    Collision col;
    col.collider = other;
    col.rigidbody = otherRb;
    col.gameObject = otherRb ? &otherRb->gameObject() : &other->gameObject();
    col.transform = &col.gameObject->transform();
    // Velocity and normals are stored from side A's view and negated for B: if A hears (4, 0, 0),
    // B hears (-4, 0, 0).
    col.relativeVelocity = sideA ? e.relativeVelocity : -e.relativeVelocity;
    // The buffer is shared by all deliveries and refilled for the next one, which is why the
    // contacts span must not be kept after the callback.
    contactScratch_.clear();
    auto pts = bullet_->ContactPoints().subspan(e.firstPoint, e.pointCount);
    for (const physics::ContactPointData& p : pts)
        contactScratch_.push_back(
            ContactPoint{p.point, sideA ? p.normal : -p.normal, p.separation, self, other});
    col.contacts = std::span<const ContactPoint>(contactScratch_.data(), contactScratch_.size());

    auto valid = [&] { return bullet_->IsAlive(selfId) && bullet_->IsAlive(otherId); };
    ForReceivers(self->gameObject(), selfRb ? &selfRb->gameObject() : nullptr, valid,
                 [&](Component& c) { Guarded(&c, "OnCollision", [&] { c.OnCollision(col); }); });
}

void PhysicsWorld::DeliverTrigger(Collider& self, Collider& other) {
    Rigidbody* selfRb = AttachedBody(self);
    Ref<Collider> rs(&self), ro(&other);
    // A disabled collider still exists but has given up its entry, so the references alone would
    // not stop the delivery.
    auto valid = [&] { return rs && ro && rs->entry_ >= 0 && ro->entry_ >= 0; };
    ForReceivers(
        self.gameObject(), selfRb ? &selfRb->gameObject() : nullptr, valid,
        [&](Component& c) { Guarded(&c, "OnTriggerEnter", [&] { c.OnTriggerEnter(other); }); });
}

// ---------------------------------------------------------------------------------------------
// Queries

namespace {
// The accept callback is a plain function pointer and can't capture, so the mask reaches it
// through this context.
struct QueryContext {
    uint32_t mask;
};
bool AcceptLive(uint64_t user, const void* ctx) {
    auto* c = static_cast<Collider*>(HandleTable::Resolve(Unpack(user)));
    if (!c) return false;
    uint32_t mask = static_cast<const QueryContext*>(ctx)->mask;
    // Tests the bit of the object's current layer. With mask 5 (layers 0 and 2), layer 2 gives (5
    // >> 2) & 1 = 1 and is accepted; layer 1 gives 0.
    return (mask >> c->gameObject().layer()) & 1u;
}
}  // namespace

// Leaves the context unset: the caller must point it at a QueryContext that lives until the query
// returns.
physics::QueryFilter PhysicsWorld::Filter(uint32_t mask, physics::QueryTriggerInteraction t) const {
    physics::QueryFilter f;
    f.layerMask = 0xffffffffu;  // layers are read live in AcceptLive
    f.hitTriggers = t == physics::QueryTriggerInteraction::Collide ||
                    (t == physics::QueryTriggerInteraction::UseGlobal && queriesHitTriggers);
    f.accept = &AcceptLive;
    f.callerMask = mask;
    return f;
}

void PhysicsWorld::FillHit(const physics::QueryHit& q, physics::RaycastHit* hit) {
    // Null is allowed, for callers that want just the yes or no.
    if (!hit) return;
    Collider* c = ColliderFromUser(q.user);
    Rigidbody* rb = c ? AttachedBody(*c) : nullptr;
    hit->point = q.point;
    hit->normal = q.normal;
    hit->distance = q.distance;
    hit->collider = c;
    hit->rigidbody = rb;
    hit->transform = rb ? &rb->transform() : (c ? &c->transform() : nullptr);
}

bool PhysicsWorld::Raycast(const Vec3& origin, const Vec3& direction, float maxDistance,
                           uint32_t mask, physics::QueryTriggerInteraction triggers,
                           physics::RaycastHit* hit) {
    SyncForQuery();
    QueryContext ctx{mask};
    physics::QueryFilter f = Filter(mask, triggers);
    f.context = &ctx;
    physics::QueryHit q;
    // On a miss the caller's hit keeps its old contents.
    if (!bullet_->Raycast(origin, direction, maxDistance, f, q)) return false;
    FillHit(q, hit);
    return true;
}

bool PhysicsWorld::SphereCast(const Vec3& origin, float radius, const Vec3& direction,
                              float maxDistance, uint32_t mask,
                              physics::QueryTriggerInteraction triggers, physics::RaycastHit* hit) {
    // Takes the same path as Raycast: sync, filter by live layer, then fill the hit if there is
    // one.
    SyncForQuery();
    QueryContext ctx{mask};
    physics::QueryFilter f = Filter(mask, triggers);
    f.context = &ctx;
    physics::QueryHit q;
    if (!bullet_->SphereCast(origin, radius, direction, maxDistance, f, q)) return false;
    FillHit(q, hit);
    return true;
}

int PhysicsWorld::OverlapSphere(const Vec3& center, float radius, uint32_t mask,
                                physics::QueryTriggerInteraction triggers,
                                std::vector<Collider*>& out) {
    SyncForQuery();
    out.clear();
    QueryContext ctx{mask};
    physics::QueryFilter f = Filter(mask, triggers);
    f.context = &ctx;
    bullet_->OverlapSphere(center, radius, f, overlapScratch_);
    // The scratch list holds Bullet ids; each is mapped back to its component and dropped if that
    // no longer resolves. The returned count is therefore the size of `out`.
    for (physics::ColliderId id : overlapScratch_)
        if (Collider* c = ColliderFromUser(bullet_->ColliderUser(id))) out.push_back(c);
    return static_cast<int>(out.size());
}

}  // namespace eng
