// The Bullet adapter's rigid bodies: making and destroying them, their pose and velocity,
// forces and torques, mass, drag, gravity, frozen axes, layers and the kinematic switch.
#include "physics/BulletWorld.h"

#include <algorithm>

#include "physics/BulletWorldImpl.h"

namespace eng::physics {

// A body's mass, flags and motion after it became kinematic or dynamic again.
void BulletWorld::Impl::ApplyKinematicState(BodyRec& b) {
    btRigidBody& rb = *b.rb;
    ApplyMass(b);
    // CollectContacts skips solid pairs in which neither side is dynamic, so the cached flag must
    // follow the switch. Each trigger holds its own copy, set once in CreateCollider.
    b.rec.dynamic = !b.kinematic;
    for (uint32_t t : b.triggers) ColliderAt(t).rec.dynamic = !b.kinematic;
    if (b.kinematic) {
        bullet::HaltForKinematic(rb);
        // Forces from AddForce and AddTorque wait in the record. Left there, they would still be
        // pending when the body turns dynamic again.
        b.force = b.torque = b.angularAcceleration = glm::vec3(0.0f);
        b.hasForces = false;
    } else {
        // BodyPose prefers moveTo while hasTarget is set, so a leftover target would hide the
        // simulated pose.
        b.hasTarget = false;
        ApplyGravity(b);
        bullet::WakeDynamic(rb);
    }
}

BodyId BulletWorld::CreateBody(const BodyDesc& d) {
    Impl& w = *impl_;
    uint32_t slot = w.bodies.Allocate();
    BodyRec& b = w.BodyAt(slot);
    // Bodies and colliders draw from one counter, so serials follow creation order, which slot
    // numbers need not.
    b.serial = w.nextSerial++;
    b.mass = d.mass;
    b.drag = d.drag;
    b.angularDrag = d.angularDrag;
    b.useGravity = d.useGravity;
    b.kinematic = d.kinematic;
    b.constraints = d.constraints;
    b.user = d.user;
    b.compound = std::make_unique<btCompoundShape>(false, 0);
    // A non-zero mass keeps Bullet from marking the body static at construction. Without a motion
    // state, the pose is read and written directly as the world transform.
    btRigidBody::btRigidBodyConstructionInfo ci(1.0f, nullptr, &w.emptyShape,
                                                btVector3(0.1f, 0.1f, 0.1f));
    b.rb = std::make_unique<btRigidBody>(ci);
    b.rb->setWorldTransform(Bt(d.pose));
    b.rb->setInterpolationWorldTransform(Bt(d.pose));
    // Bullet lets a body fall asleep once it stays below both speeds, linear and angular.
    b.rb->setSleepingThresholds(0.05f, 0.05f);
    b.rb->setFriction(d.friction);
    // The slot goes in twice, as index and as owner; a collider without a body has owner 0
    // instead.
    b.rec = ObjRec{ObjRec::kBody, slot,  slot, glm::clamp(d.layer, 0, kLayers - 1),
                   !d.kinematic,  false, false};
    // Bullet keeps this raw pointer and contacts read it back, so the record must not move in
    // memory while the body lives.
    b.rb->setUserPointer(&b.rec);
    w.ApplyConstraints(b);
    w.ApplyMass(b);
    w.ApplyKinematicState(b);
    // The body is only queued here, which is why SetBodyPose and ShapeChanged check inWorld before
    // they touch the Bullet world.
    w.pendingAdds.push_back(slot);
    if (TraceOp* op = w.Record(TraceOp::Kind::CreateBody)) {
        // Trace numbers start at 1, since CreateCollider writes 0 for "no body". The index is
        // taken before the push, so it points at the description added next.
        b.traceId = op->body = ++w.trace->bodyCount;
        op->index = static_cast<uint32_t>(w.trace->bodies.size());
        w.trace->bodies.push_back(d);
    }
    return BodyId{slot, b.generation};
}

// Joints and triggers go first, while the body's record is still valid. DestroyColliderAt erases
// the trigger from the body's list, which is what ends the second loop.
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
    // A pending kinematic target already counts as the pose, so a read right after MoveKinematic
    // returns the new place before any step has run.
    return Glm(b->hasTarget ? b->moveTo : b->rb->getWorldTransform());
}

void BulletWorld::SetBodyPose(BodyId id, const Pose& pose) {
    Impl& w = *impl_;
    BodyRec* b = w.Body(id);
    if (!b) return;
    if (TraceOp* op = w.RecordBody(TraceOp::Kind::SetBodyPose, *b)) op->pose = pose;
    btTransform t = Bt(pose);
    b->rb->setWorldTransform(t);
    // Bullet derives a kinematic body's velocity from the gap between this transform and the world
    // transform. Setting both makes the jump read as no motion.
    b->rb->setInterpolationWorldTransform(t);
    b->hasTarget = false;
    if (!b->kinematic) b->rb->activate(true);
    // Refreshes the broad-phase box at once instead of leaving it at the old place. A body still
    // waiting to be added has no box to update.
    if (b->inWorld) w.world->updateSingleAabb(b->rb.get());
    // Triggers are collision objects of their own and do not follow the rigid body by themselves.
    w.PlaceTriggers(*b, true);
}

void BulletWorld::MoveKinematic(BodyId id, const Pose& pose) {
    BodyRec* b = impl_->Body(id);
    if (!b) return;
    // On a dynamic body the call becomes a teleport.
    if (!b->kinematic) {
        SetBodyPose(id, pose);
        return;
    }
    if (TraceOp* op = impl_->RecordBody(TraceOp::Kind::MoveKinematic, *b)) op->pose = pose;
    // The start is taken only on the first call before a step. Moving from 0 to 1 and then to 3
    // keeps the start at 0 and replaces only the target, so the move spans 0 to 3.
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
    // The factor is 0 on a frozen axis: with X frozen, (3, 2, 0) becomes (0, 2, 0).
    b->rb->setLinearVelocity(Bt(v) * b->rb->getLinearFactor());
    // A zero velocity does not wake a sleeping body.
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
    // The floor keeps a zero or negative mass from cancelling or reversing the two modes that
    // scale by it.
    float m = std::max(b->mass, 1e-4f);
    switch (mode) {
        case ForceMode::Force:
            b->force += v;
            b->hasForces = true;
            break;
        case ForceMode::Acceleration:
            // Scaled by mass so that dividing by it later gives v back: mass 2 and acceleration 3
            // store a force of 6.
            b->force += v * m;
            b->hasForces = true;
            break;
        case ForceMode::Impulse:
            // Impulses change the velocity immediately, whereas the two modes above only add to
            // the stored force.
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
            // Kept apart from torque, because converting it takes the inertia, which depends on
            // shape and axis and not on mass alone.
            b->angularAcceleration += v;
            b->hasForces = true;
            break;
        case ForceMode::Impulse:
            rb.applyTorqueImpulse(Bt(v));
            break;
        case ForceMode::VelocityChange:
            // Adds to the velocity directly, so inertia plays no part; the factor masks only the
            // added share.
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
    // Must be set before ApplyKinematicState, which reads it to choose its branch.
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
    // A kinematic body only stores the flag; ApplyKinematicState applies gravity when it turns
    // dynamic.
    if (!b->kinematic) impl_->ApplyGravity(*b);
    // A sleeping body would otherwise stay where it is after gravity is turned on.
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
    // Clamped before the comparison, so an out-of-range layer that lands on the current one counts
    // as no change.
    layer = glm::clamp(layer, 0, kLayers - 1);
    if (!b || b->rec.layer == layer) return;
    if (TraceOp* op = impl_->RecordBody(TraceOp::Kind::SetBodyLayer, *b)) op->layer = layer;
    b->rec.layer = layer;
    impl_->Refresh(b->rb.get());
}

bool BulletWorld::IsSleeping(BodyId id) const {
    BodyRec* b = impl_->Body(id);
    // Only full sleep counts; a body that Bullet merely wants to deactivate is still awake.
    return b && b->rb->getActivationState() == ISLAND_SLEEPING;
}

bool BulletWorld::AwakePose(BodyId id, Pose& pose) const {
    BodyRec* b = impl_->Body(id);
    if (!b || b->rb->getActivationState() == ISLAND_SLEEPING) return false;
    // Reads the transform as it stands and, unlike BodyPose, ignores a pending kinematic target.
    pose = Glm(b->rb->getWorldTransform());
    return true;
}

}  // namespace eng::physics
