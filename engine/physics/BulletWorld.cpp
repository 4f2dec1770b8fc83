// The Bullet adapter's world: making and releasing the Bullet world, the layer matrix, gravity,
// the fixed step and the rebuild between scenes. Bullet types stay in the adapter's files
// (BulletWorldImpl.h lists them) and in the calls it shares (BulletCalls.h).
#include "physics/BulletWorld.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "physics/BulletMemory.h"
#include "physics/BulletWorldImpl.h"

namespace eng::physics {
namespace {

// Damping coefficient such that one fixed step of dt, in substeps of h, scales velocity
// by 1 / (1 + dt·drag); Bullet applies v·(1 − d)^h per substep.
float DampingFor(float drag, float dt) {
    if (drag <= 0.0f || dt <= 0.0f) return 0.0f;
    // Over one step the substeps raise (1 − d) to the power dt in total, so solving for d needs
    // only dt and not the substep count. With drag 2 and dt 0.02, d = 1 − 1.04^−50, about 0.859,
    // and (1 − d)^0.02 gives back 1 / 1.04.
    return glm::clamp(1.0f - std::pow(1.0f + dt * drag, -1.0f / dt), 0.0f, 1.0f);
}

}  // namespace

BulletWorld::Impl::Impl(const WorldSettings& s) : settings(s) {
    // All bits set: every layer collides with every other until SetLayerCollision clears a pair.
    std::fill(std::begin(rows), std::end(rows), 0xffffffffu);
    // The filter reads this same array, so a change to a row takes effect without telling Bullet.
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

BulletWorld::Impl::~Impl() {
    DestroyWorld();
}

// Reads gravity and solver iterations from the settings, so values changed at run time survive a
// Rebuild. `world` only borrows what `parts` owns.
void BulletWorld::Impl::CreateWorld() {
    parts.Create(settings, &filter);
    world = parts.world.get();
}

// Takes the objects out but keeps their records, which lets Rebuild put them into a new world.
// Joints go first because they refer to bodies, and Release needs a world with nothing left in it.
// A second call does nothing.
void BulletWorld::Impl::DestroyWorld() {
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

BulletWorld::BulletWorld(WorldSettings settings) : impl_(std::make_unique<Impl>(settings)) {
    (void)BulletMemory();  // links the allocator in, which installs itself before main
}
BulletWorld::~BulletWorld() = default;

void BulletWorld::SetLayerCollision(int a, int b, bool collide) {
    Impl& w = *impl_;
    if (a < 0 || b < 0 || a >= kLayers || b >= kLayers) return;
    if (LayersCollide(a, b) == collide) return;
    if (TraceOp* op = w.Record(TraceOp::Kind::SetLayerCollision)) {
        op->layer = a;
        op->other = b;
        op->flag = collide;
    }
    // Both rows change together to keep the matrix symmetric: for layers 2 and 5, bit 5 of row 2
    // and bit 2 of row 5.
    if (collide) {
        w.rows[a] |= 1u << b;
        w.rows[b] |= 1u << a;
    } else {
        w.rows[a] &= ~(1u << b);
        w.rows[b] &= ~(1u << a);
    }
    // Bullet asks the filter when a pair is formed, so pairs that already exist would keep the old
    // answer unless their objects are refreshed.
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
    // Bullet's own setGravity passes over sleeping bodies, so each dynamic body is given the new
    // value here and woken to respond to it.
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
    if (impl_->world)
        impl_->world->getSolverInfo().m_numIterations = impl_->settings.solverIterations;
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
    // Slot 0 is never used; records start at 1.
    for (uint32_t i = 1; i < w.bodies.items.size(); ++i) {
        BodyRec& b = *w.bodies.items[i];
        if (!b.live) continue;
        b.velocityBefore = Glm(b.rb->getLinearVelocity());
        // Damping depends on the whole step dt, so it is worked out again only when dt differs
        // from the last one used for this body.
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
                    // The fraction is measured from the start pose each time, so no error builds
                    // up: with 4 substeps it runs 0.25, 0.5, 0.75, 1 and ends exactly on the
                    // target.
                    float f = static_cast<float>(k) / static_cast<float>(n);
                    btTransform t;
                    t.setOrigin(b.moveFrom.getOrigin().lerp(b.moveTo.getOrigin(), f));
                    t.setRotation(b.moveFrom.getRotation().slerp(b.moveTo.getRotation(), f));
                    b.rb->setWorldTransform(t);
                }
            } else if (b.hasForces) {
                // Bullet clears applied forces at the end of each stepSimulation call, so they are
                // given again in every substep to act over the full dt.
                b.rb->applyCentralForce(Bt(b.force));
                b.rb->applyTorque(Bt(b.torque));
                // Added straight to the velocity, independent of inertia: 10 rad/s² with h = 0.005
                // adds 0.05 per substep, 0.2 over four. Setting a velocity bypasses the angular
                // factor, so it is multiplied in to keep frozen axes still.
                if (b.angularAcceleration != glm::vec3(0.0f))
                    b.rb->setAngularVelocity(b.rb->getAngularVelocity() +
                                             Bt(b.angularAcceleration * h) *
                                                 b.rb->getAngularFactor());
            }
            if (!b.triggers.empty()) w.PlaceTriggers(b, false);
        }
        // Zero maximum substeps makes Bullet advance by exactly h, with no time accumulated or
        // interpolated between calls.
        w.world->stepSimulation(h, 0, h);
        w.ProjectJoints();
    }
    // Targets and forces last for one Step, so they are dropped only after the last substep has
    // used them.
    for (uint32_t i : w.special) {
        BodyRec& b = w.BodyAt(i);
        b.hasTarget = false;
        if (b.hasForces) {
            b.force = b.torque = b.angularAcceleration = glm::vec3(0.0f);
            b.hasForces = false;
        }
        if (!b.triggers.empty()) w.PlaceTriggers(b, false);
    }
    // Bullet computes boxes before it integrates positions, so after the last substep they lag
    // behind the poses.
    w.aabbsStale = true;
    w.CollectContacts();
    if (w.trace && w.trace->hashSteps) w.trace->stepHashes.push_back(StateHash());
}

void BulletWorld::Rebuild() {
    Impl& w = *impl_;
    w.Record(TraceOp::Kind::Rebuild);
    // Every live object is added again below; an entry left here would be added a second time by
    // the next Step.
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
    // One sort over all three kinds keeps their interleaving: a body 3, collider 7 and joint 12
    // become 1, 2 and 3, and a joint still follows the bodies it was created on.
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
            // True turns off collisions between the two joined bodies.
            w.world->addConstraint(j.constraint.get(), true);
        }
    }
    w.nextSerial = serial;
    w.projectionStale = true;
    // A separate pass, because a body can be renumbered before its collider is; copying serials
    // inside the loop could pick up an old one.
    for (auto& c : w.colliders.items)
        if (c->live && c->object) c->rec.singleSerial = c->serial;
    for (auto& b : w.bodies.items)
        if (b->live && b->direct) b->rec.singleSerial = w.ColliderAt(b->parts[0]).serial;
    // Nothing of the old world's step may reach the new one: a stale-bounds flag would make
    // the first query update bounds a fresh world never touched.
    w.aabbsStale = false;
    // The flags are reset while the list still names their slots; a listed collider may have been
    // destroyed since.
    for (uint32_t slot : w.movedStatics)
        if (w.colliders.items[slot]->live) w.ColliderAt(slot).moved = false;
    w.movedStatics.clear();
    w.previous.clear();
    w.newContacts.clear();
    w.newTriggers.clear();
    w.points.clear();
}

}  // namespace eng::physics
