// The Bullet calls behind the physics world, shared with the bare-Bullet benchmark baseline so
// that both do the very same work: building a world, moving objects in the broad phase only when
// their box changed, switching a body between kinematic and dynamic, freezing axes, joint frames.
// Nothing here knows the engine's records; each call takes the Bullet objects and plain values.
#pragma once

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "physics/BulletMemory.h"
#include "physics/BulletWorld.h"

namespace eng::physics::bullet {

inline btVector3 Bt(const glm::vec3& v) {
    return btVector3(v.x, v.y, v.z);
}
inline btQuaternion Bt(const glm::quat& q) {
    return btQuaternion(q.x, q.y, q.z, q.w);
}
inline btTransform Bt(const Pose& p) {
    return btTransform(Bt(p.rotation), Bt(p.position));
}

/// A dynamics world and the parts it is made of, in the order they must be released.
struct WorldParts {
    std::unique_ptr<btDefaultCollisionConfiguration> config;
    std::unique_ptr<btCollisionDispatcher> dispatcher;
    std::unique_ptr<btDbvtBroadphase> broadphase;
    std::unique_ptr<btSequentialImpulseConstraintSolver> solver;
    std::unique_ptr<btDiscreteDynamicsWorld> world;

    void Create(const WorldSettings& settings, btOverlapFilterCallback* filter) {
        config = std::make_unique<btDefaultCollisionConfiguration>(PoolSizes());
        dispatcher = std::make_unique<btCollisionDispatcher>(config.get());
        broadphase = std::make_unique<btDbvtBroadphase>();
        solver = std::make_unique<btSequentialImpulseConstraintSolver>();
        world = std::make_unique<btDiscreteDynamicsWorld>(dispatcher.get(), broadphase.get(),
                                                          solver.get(), config.get());
        world->setGravity(Bt(settings.gravity));
        world->getSolverInfo().m_numIterations = settings.solverIterations;
        world->getPairCache()->setOverlapFilterCallback(filter);
        world->setForceUpdateAllAabbs(false);
    }
    /// Call once every object is out of the world.
    void Release() {
        world.reset();
        solver.reset();
        broadphase.reset();
        dispatcher.reset();
        config.reset();
    }
};

/// Tells the broad phase about a moved object only when its box changed. Bullet keeps static
/// objects in a tree of their own; any update takes one out of it and inserts it again among
/// the moving ones (allocating), and a moment later back: for an object that turns in place,
/// such as a spinning round trigger, that is all cost and no change.
inline bool UpdateAabbIfChanged(btCollisionWorld& world, btCollisionObject* o) {
    btBroadphaseProxy* p = o->getBroadphaseHandle();
    if (!p) return false;
    btVector3 lo, hi;
    o->getCollisionShape()->getAabb(o->getWorldTransform(), lo, hi);
    const btVector3 margin(gContactBreakingThreshold, gContactBreakingThreshold,
                           gContactBreakingThreshold);
    lo -= margin;
    hi += margin;
    if (lo == p->m_aabbMin && hi == p->m_aabbMax) return false;
    world.updateSingleAabb(o);
    return true;
}

/// A static object whose box moved joins Bullet's moving objects for good (kinematic flag,
/// never deactivated): updated within every step, it stays in the broad phase's tree of moving
/// objects instead of being taken out of the static tree, inserted among the moving ones and
/// moved back (allocating each time) whenever it moves.
inline void KeepAmongMoving(btCollisionObject* o) {
    if (!o->isStaticObject()) return;
    o->setCollisionFlags((o->getCollisionFlags() & ~btCollisionObject::CF_STATIC_OBJECT) |
                         btCollisionObject::CF_KINEMATIC_OBJECT);
    o->forceActivationState(DISABLE_DEACTIVATION);
}

/// Mass, inertia and the kinematic flag. A body without parts gets a small sphere's inertia.
inline void ApplyMass(btRigidBody& rb, bool kinematic, float mass, bool hasParts) {
    int flags = rb.getCollisionFlags() &
                ~(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_KINEMATIC_OBJECT);
    if (kinematic) {
        rb.setMassProps(0, btVector3(0, 0, 0));
        rb.setCollisionFlags(flags | btCollisionObject::CF_KINEMATIC_OBJECT);
    } else {
        float m = std::max(mass, 1e-4f);
        btVector3 inertia(0, 0, 0);
        if (hasParts)
            rb.getCollisionShape()->calculateLocalInertia(m, inertia);
        else
            inertia.setValue(0.1f * m, 0.1f * m, 0.1f * m);
        rb.setMassProps(m, inertia);
        rb.setCollisionFlags(flags);
    }
    rb.updateInertiaTensor();
}

/// The world's gravity on the body, or none.
inline void ApplyGravity(btRigidBody& rb, bool useGravity, const glm::vec3& gravity) {
    if (useGravity) {
        rb.setFlags(rb.getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
        rb.setGravity(Bt(gravity));
    } else {
        rb.setFlags(rb.getFlags() | BT_DISABLE_WORLD_GRAVITY);
        rb.setGravity(btVector3(0, 0, 0));
    }
}

/// Frozen axes (`RigidbodyConstraints` bits): velocity along them is dropped at once, and a body
/// with a frozen rotation goes without the implicit gyroscopic term.
inline void ApplyFreezes(btRigidBody& rb, uint32_t c) {
    rb.setLinearFactor(btVector3((c & kFreezePositionX) ? 0 : 1, (c & kFreezePositionY) ? 0 : 1,
                                 (c & kFreezePositionZ) ? 0 : 1));
    rb.setAngularFactor(btVector3((c & kFreezeRotationX) ? 0 : 1, (c & kFreezeRotationY) ? 0 : 1,
                                  (c & kFreezeRotationZ) ? 0 : 1));
    int f = rb.getFlags();
    if (c & (kFreezeRotationX | kFreezeRotationY | kFreezeRotationZ))
        f &= ~BT_ENABLE_GYROSCOPIC_FORCE_IMPLICIT_BODY;
    else
        f |= BT_ENABLE_GYROSCOPIC_FORCE_IMPLICIT_BODY;
    rb.setFlags(f);
    rb.setLinearVelocity(rb.getLinearVelocity() * rb.getLinearFactor());
    rb.setAngularVelocity(rb.getAngularVelocity() * rb.getAngularFactor());
}

/// A body that has just become kinematic: no motion of its own, nothing carried over into the
/// interpolation, never put to sleep.
inline void HaltForKinematic(btRigidBody& rb) {
    rb.setLinearVelocity(btVector3(0, 0, 0));
    rb.setAngularVelocity(btVector3(0, 0, 0));
    rb.clearForces();
    rb.setInterpolationWorldTransform(rb.getWorldTransform());
    rb.setInterpolationLinearVelocity(btVector3(0, 0, 0));
    rb.setInterpolationAngularVelocity(btVector3(0, 0, 0));
    rb.forceActivationState(DISABLE_DEACTIVATION);
}

/// A body that has just become dynamic again: awake, its sleep timer restarted.
inline void WakeDynamic(btRigidBody& rb) {
    rb.forceActivationState(ACTIVE_TAG);
    rb.setDeactivationTime(0);
    rb.activate(true);
}

/// A joint frame at `anchor` whose X axis points along `axis` (body space).
inline btTransform FrameAlong(const glm::vec3& anchor, const glm::vec3& axis) {
    btVector3 x = Bt(glm::normalize(axis));
    btVector3 unitX(1, 0, 0);
    btQuaternion q = shortestArcQuatNormalize2(unitX, x);
    if (x.dot(btVector3(1, 0, 0)) < -0.9999f) q = btQuaternion(btVector3(0, 1, 0), SIMD_PI);
    return btTransform(q, Bt(anchor));
}

/// The anchor of a hinge or cone-twist joint in the frame of each of its bodies.
inline void JointAnchors(const btTypedConstraint& c, btVector3& inA, btVector3& inB) {
    if (c.getConstraintType() == HINGE_CONSTRAINT_TYPE) {
        const auto& h = static_cast<const btHingeConstraint&>(c);
        inA = h.getAFrame().getOrigin();
        inB = h.getBFrame().getOrigin();
    } else {
        const auto& t = static_cast<const btConeTwistConstraint&>(c);
        inA = t.getAFrame().getOrigin();
        inB = t.getBFrame().getOrigin();
    }
}

/// Joint projection. A velocity solver keeps a joint's anchors moving together, but each step
/// integrates a turning part along a straight line: its anchor drifts off the circle it should
/// follow by about r (w dt)^2 / 2, a few centimetres for a limb swinging at 25 rad/s in a 20 ms
/// step. This puts the joint's own body (its child; the other side when that one cannot move)
/// back where its anchor meets the other's, keeping every velocity: the drift is an error of
/// the integration, not motion. Joints are taken parents first (ProjectionOrder), so moving a
/// part never reopens the joint above it.
inline void ProjectJoint(btTypedConstraint& c) {
    btRigidBody& a = c.getRigidBodyA();
    btRigidBody& b = c.getRigidBodyB();
    btVector3 inA, inB;
    JointAnchors(c, inA, inB);
    const btVector3 gap = b.getWorldTransform() * inB - a.getWorldTransform() * inA;
    // Below a tenth of a millimetre the solver's own correction is left to it.
    if (gap.length2() < btScalar(1e-8)) return;
    btRigidBody* moved = &a;
    btVector3 by = gap;
    if (a.isStaticOrKinematicObject() || !a.isActive()) {
        if (b.isStaticOrKinematicObject() || !b.isActive()) return;
        moved = &b;
        by = -gap;
    }
    btTransform t = moved->getWorldTransform();
    t.setOrigin(t.getOrigin() + by);
    moved->setWorldTransform(t);
    moved->setInterpolationWorldTransform(t);
}

/// The order joints are projected in: a joint after the one that holds its connected body
/// (parents first), otherwise in the order given (creation order). `joints` is reordered.
inline void ProjectionOrder(std::vector<btTypedConstraint*>& joints) {
    const size_t n = joints.size();
    std::vector<std::pair<int, size_t>> depth(n);
    for (size_t i = 0; i < n; ++i) {
        // Up the chain of joints whose own body is this one's connected body (a ragdoll is a
        // few levels deep; the bound stops a loop of joints).
        int d = 0;
        const btRigidBody* parent = &joints[i]->getRigidBodyB();
        for (bool found = true; found && d < static_cast<int>(n);) {
            found = false;
            for (size_t k = 0; k < n; ++k)
                if (&joints[k]->getRigidBodyA() == parent) {
                    parent = &joints[k]->getRigidBodyB();
                    ++d;
                    found = true;
                    break;
                }
        }
        depth[i] = {d, i};
    }
    std::sort(depth.begin(), depth.end());
    std::vector<btTypedConstraint*> sorted(n);
    for (size_t i = 0; i < n; ++i) sorted[i] = joints[depth[i].second];
    joints.swap(sorted);
}

}  // namespace eng::physics::bullet
