// The Bullet adapter's joints: hinges and cone twists between two bodies or a body and the
// world, and their projection after each substep (bullet::ProjectJoint says why).
#include "physics/BulletWorld.h"

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include "physics/BulletWorldImpl.h"

namespace eng::physics {

// Rebuilds the cached order only after a joint was added or removed, then projects each joint in
// that order. The cache holds plain pointers into the joint records, so whatever destroys a
// constraint must set projectionStale before the next call.
void BulletWorld::Impl::ProjectJoints() {
    if (!settings.projectJoints) return;
    if (projectionStale) {
        projectionStale = false;
        // Creation order first: the same joints give the same order in every world.
        std::vector<const JointRec*>& live = projectionScratch;
        live.clear();
        // A freed slot is reused, so slot order is not creation order. With joints in slots 1, 2
        // and 3, freeing 1 and adding another puts the newest in slot 1, and the sort by serial
        // gives 2, 3, 1.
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

JointId BulletWorld::Impl::AddJoint(BodyRec& a, BodyRec* b, BodyId ida, BodyId idb,
                                    std::unique_ptr<btTypedConstraint> constraint) {
    uint32_t slot = joints.Allocate();
    JointRec& j = *joints.items[slot];
    j.serial = nextSerial++;
    j.a = ida.index;
    // Slot 0 is never handed out, so 0 here means the joint is tied to the world.
    j.b = b ? idb.index : 0;
    j.constraint = std::move(constraint);
    // The true turns off collisions between the two linked bodies.
    world->addConstraint(j.constraint.get(), true);
    projectionStale = true;
    a.joints.push_back(slot);
    if (b) b->joints.push_back(slot);
    return JointId{slot, j.generation};
}

// The constraint must leave the world before Free, because resetting the record destroys the
// object the world still points at.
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

JointId BulletWorld::CreateHinge(const HingeDesc& d) {
    Impl& w = *impl_;
    BodyRec* a = w.Body(d.body);
    BodyRec* b = d.connected ? w.Body(d.connected) : nullptr;
    // A connected id that is set but dead fails the call instead of quietly pinning the body to
    // the world.
    if (!a || (d.connected && !b) || a == b) return {};
    std::unique_ptr<btHingeConstraint> h;
    btVector3 pivotA = Bt(d.anchor), axisA = Bt(glm::normalize(d.axis));
    if (b) {
        btTransform ta = a->rb->getWorldTransform(), tb = b->rb->getWorldTransform();
        btTransform inv = tb.inverse();
        // The anchor is given in a's space and goes through the world into b's. Unrotated, with a
        // at x = 2, b at x = 5 and anchor x = 1, the world pivot is 3 and pivotB is -2.
        btVector3 pivotB = inv * (ta * pivotA);
        // An axis is a direction, so only the rotations apply, not the origins.
        btVector3 axisB = inv.getBasis() * (ta.getBasis() * axisA);
        h = std::make_unique<btHingeConstraint>(*a->rb, *b->rb, pivotA, pivotB, axisA, axisB);
    } else {
        h = std::make_unique<btHingeConstraint>(*a->rb, pivotA, axisA);
    }
    if (d.useLimits) h->setLimit(glm::radians(d.minAngle), glm::radians(d.maxAngle));
    JointId id = w.AddJoint(*a, b, d.body, d.connected, std::move(h));
    // Recorded after AddJoint, because the trace id is stored in the new joint's record.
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
        // The same world frame seen from b, so the two frames coincide when the joint is made.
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
    // The trace id has to be read before the record is reset.
    if (TraceOp* op = impl_->Record(TraceOp::Kind::DestroyJoint)) op->joint = j->traceId;
    impl_->DestroyJointAt(id.index);
}

bool BulletWorld::IsAlive(JointId id) const {
    return impl_->joints.Get(id.index, id.generation) != nullptr;
}

}  // namespace eng::physics
