// PhysicsWorld: the engine subsystem that maps Rigidbody, Collider and Joint components onto the
// Bullet adapter. Each fixed step it pushes static and kinematic poses (and changed fields and
// layers) from the scene graph, steps, writes dynamic poses back to the transforms and then
// raises OnCollision and OnTriggerEnter. Made on first use by any physics component or query.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/Engine.h"
#include "physics/BulletWorld.h"
#include "physics/Collision.h"
#include "physics/Physics.h"

namespace eng {

class Collider;
class Joint;
class Rigidbody;

class PhysicsWorld : public Subsystem {
  public:
    PhysicsWorld();
    ~PhysicsWorld() override;

    /// The current engine's physics world, made there if it has none.
    static PhysicsWorld& Current();
    static PhysicsWorld* Find();

    physics::BulletWorld& bullet() { return *bullet_; }

    void FixedStep(float dt) override;
    void SceneUnloading(Scene& scene) override;
    void SceneLoaded(Scene& scene) override;

    /// Makes pending bodies, colliders and joints and pushes moved transforms.
    void SyncTransforms();
    /// Syncs once per frame and physics step, before the first query.
    void SyncForQuery();

    bool Raycast(const Vec3& origin, const Vec3& direction, float maxDistance, uint32_t mask,
                 physics::QueryTriggerInteraction triggers, physics::RaycastHit* hit);
    bool SphereCast(const Vec3& origin, float radius, const Vec3& direction, float maxDistance,
                    uint32_t mask, physics::QueryTriggerInteraction triggers,
                    physics::RaycastHit* hit);
    int OverlapSphere(const Vec3& center, float radius, uint32_t mask,
                      physics::QueryTriggerInteraction triggers, std::vector<Collider*>& out);
    bool queriesHitTriggers = true;

    // Called by the components.
    void Register(Rigidbody& rb);
    void Unregister(Rigidbody& rb);
    void Register(Collider& c);
    void Unregister(Collider& c);
    void Register(Joint& j);
    void Unregister(Joint& j);
    /// The adapter body of a registered Rigidbody, made now if pending.
    physics::BodyId BodyOf(const Rigidbody& rb);
    Rigidbody* AttachedBody(const Collider& c);
    bool JointConnected(const Joint& j) const;
    /// Keeps the cached field values in step after a setter applied one directly.
    void NoteKinematic(const Rigidbody& rb);
    void NoteTransform(const Rigidbody& rb);

    /// Steps taken since the world was made (tests).
    int64_t stepCount() const { return steps_; }

  private:
    struct BodyEntry;
    struct ColliderEntry;
    struct JointEntry;

    void Flush();
    void ResolveCollider(int index);
    void CreateBodyFor(int index);
    void MarkSubtree(Transform& t);
    void SyncBodies();
    void SyncColliders();
    void SyncJoints();
    void WriteBack();
    void Dispatch();
    void DeliverContact(const physics::ContactEvent& e, bool sideA);
    void DeliverTrigger(Collider& self, Collider& other);
    Collider* ColliderFromUser(uint64_t user) const;
    physics::QueryFilter Filter(uint32_t mask, physics::QueryTriggerInteraction t) const;
    void FillHit(const physics::QueryHit& q, physics::RaycastHit* hit);
    physics::Pose ColliderPose(const Collider& c, const Transform* body) const;

    std::unique_ptr<physics::BulletWorld> bullet_;
    std::vector<BodyEntry> bodies_;
    std::vector<ColliderEntry> colliders_;
    std::vector<JointEntry> joints_;
    std::vector<int> freeBodies_, freeColliders_, freeJoints_;
    std::vector<int> pendingBodies_, pendingColliders_;
    bool dirty_ = false;
    int64_t steps_ = 0;
    int64_t syncedFrame_ = -1;
    double syncedFixedTime_ = -1.0;
    std::vector<ContactPoint> contactScratch_;
    std::vector<physics::ColliderId> overlapScratch_;
    std::vector<Collider*> triggerScratch_;
};

}  // namespace eng
