// The Bullet adapter: bodies, colliders and joints by id, the fixed step, new-contact and
// trigger-entry lists and the scene queries. It knows nothing of game objects (PhysicsWorld maps
// components onto it) and exposes no Bullet type. Single-threaded.
//
// A body is one rigid body whose solid colliders form one compound; each trigger collider and each
// collider without a body is a collision object of its own. Contacts of a compound are filtered
// by the body's layer, a trigger or free collider by its own layer; queries test each collider's
// own layer.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "physics/ForceMode.h"

namespace eng::physics {

struct Pose {
    glm::vec3 position{0.0f};
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
};

/// A slot index plus the generation the slot had: stale ids read as dead.
template <class Tag>
struct SlotId {
    uint32_t index = 0;
    uint32_t generation = 0;
    explicit operator bool() const { return index != 0; }
    bool operator==(const SlotId&) const = default;
};
using BodyId = SlotId<struct BodyTag>;
using ColliderId = SlotId<struct ColliderTag>;
using JointId = SlotId<struct JointTag>;

enum class ShapeType : uint8_t { Box, Sphere, Capsule };

/// A primitive in the collider's own frame, world-scaled.
struct ShapeDesc {
    ShapeType type = ShapeType::Box;
    glm::vec3 halfExtents{0.5f};  ///< box
    float radius = 0.5f;          ///< sphere, capsule
    float height = 2.0f;          ///< capsule, end to end, caps included
    int direction = 1;            ///< capsule axis: 0 X, 1 Y, 2 Z
};

/// Freeze bits, as Rigidbody::constraints.
enum FreezeBits : uint32_t {
    kFreezePositionX = 2,
    kFreezePositionY = 4,
    kFreezePositionZ = 8,
    kFreezeRotationX = 16,
    kFreezeRotationY = 32,
    kFreezeRotationZ = 64,
};

struct BodyDesc {
    Pose pose;
    float mass = 1.0f;
    float drag = 0.0f;          ///< velocity falls as v / (1 + dt·drag) per step
    float angularDrag = 0.05f;  ///< the same for angular velocity
    float friction = 0.5f;      ///< multiplied by the other side's friction at each contact
    bool useGravity = true;
    bool kinematic = false;
    uint32_t constraints = 0;  ///< FreezeBits
    int layer = 0;
    uint64_t user = 0;
};

struct ColliderDesc {
    ShapeDesc shape;
    BodyId body;  ///< none: a static collider
    Pose pose;    ///< relative to the body's frame, or in world space without a body
    bool isTrigger = false;
    int layer = 0;
    uint64_t user = 0;
};

struct HingeDesc {
    BodyId body, connected;   ///< connected may be none: the joint holds on to the world
    glm::vec3 anchor{0.0f};   ///< in body space
    glm::vec3 axis{1, 0, 0};  ///< in body space
    bool useLimits = false;
    float minAngle = 0.0f, maxAngle = 0.0f;  ///< degrees
};

struct ConeTwistDesc {
    BodyId body, connected;
    glm::vec3 anchor{0.0f};
    glm::vec3 twistAxis{1, 0, 0};                         ///< in body space
    float swing1 = 45.0f, swing2 = 45.0f, twist = 30.0f;  ///< half-spans in degrees
};

/// One touching point, seen from the pair's first collider `a`.
struct ContactPointData {
    glm::vec3 point{0.0f};    ///< world space, midway between the surfaces
    glm::vec3 normal{0.0f};   ///< unit, from b towards a
    float separation = 0.0f;  ///< ≤ 0
};

/// A pair of colliders that started touching in the last step. a is the one created first.
struct ContactEvent {
    ColliderId a, b;
    uint64_t userA = 0, userB = 0;
    glm::vec3 relativeVelocity{0.0f};         ///< a's body velocity minus b's, before the step
    uint32_t firstPoint = 0, pointCount = 0;  ///< into ContactPoints()
};

struct TriggerEvent {
    ColliderId a, b;
    uint64_t userA = 0, userB = 0;
};

struct QueryHit {
    ColliderId collider;
    uint64_t user = 0;
    glm::vec3 point{0.0f};
    glm::vec3 normal{0.0f};
    float distance = 0.0f;
};

/// Decides per candidate collider whether a query sees it (layers, triggers, ...).
struct QueryFilter {
    uint32_t layerMask = 0xffffffffu;
    bool hitTriggers = false;
    /// Optional extra test on the collider's user value; null accepts all.
    bool (*accept)(uint64_t user, const void* context) = nullptr;
    const void* context = nullptr;
    /// The layers the caller asked for, when `accept` tests layers itself (traces keep it).
    uint32_t callerMask = 0xffffffffu;
};

struct BulletTrace;

struct WorldSettings {
    glm::vec3 gravity{0.0f, -9.81f, 0.0f};
    int substeps = 1;
    int solverIterations = 10;
    /// After each substep, joints whose anchors drifted apart are closed again by moving the
    /// joint's own body (bullet::ProjectJoint).
    bool projectJoints = true;
};

class BulletWorld {
  public:
    explicit BulletWorld(WorldSettings settings = {});
    ~BulletWorld();
    BulletWorld(const BulletWorld&) = delete;
    BulletWorld& operator=(const BulletWorld&) = delete;

    // Bodies.
    BodyId CreateBody(const BodyDesc& desc);
    /// Also destroys its colliders and joints.
    void DestroyBody(BodyId id);
    bool IsAlive(BodyId id) const;
    Pose BodyPose(BodyId id) const;
    /// Teleport: no velocity is derived from the jump. Wakes the body.
    void SetBodyPose(BodyId id, const Pose& pose);
    /// Kinematic bodies move there during the next step, at the velocity the move implies.
    void MoveKinematic(BodyId id, const Pose& pose);
    glm::vec3 Velocity(BodyId id) const;
    glm::vec3 AngularVelocity(BodyId id) const;  ///< radians per second
    /// Ignored on kinematic bodies; frozen axes stay zero.
    void SetVelocity(BodyId id, const glm::vec3& v);
    void SetAngularVelocity(BodyId id, const glm::vec3& w);
    void AddForce(BodyId id, const glm::vec3& v, ForceMode mode);
    void AddTorque(BodyId id, const glm::vec3& v, ForceMode mode);
    /// Keeps the pose; going kinematic zeroes both velocities and pending forces.
    void SetKinematic(BodyId id, bool kinematic);
    bool IsKinematic(BodyId id) const;
    void SetMass(BodyId id, float mass);
    void SetDrag(BodyId id, float drag, float angularDrag);
    void SetFriction(BodyId id, float friction);
    void SetUseGravity(BodyId id, bool useGravity);
    void SetConstraints(BodyId id, uint32_t freezeBits);
    void SetBodyLayer(BodyId id, int layer);
    bool IsSleeping(BodyId id) const;
    /// The pose of an awake body; false (pose untouched) for a sleeping or dead one.
    bool AwakePose(BodyId id, Pose& pose) const;

    // Colliders.
    ColliderId CreateCollider(const ColliderDesc& desc);
    void DestroyCollider(ColliderId id);
    bool IsAlive(ColliderId id) const;
    BodyId ColliderBody(ColliderId id) const;
    uint64_t ColliderUser(ColliderId id) const;
    /// Replaces shape and pose (body space for parts, world space for static colliders).
    void SetColliderShape(ColliderId id, const ShapeDesc& shape, const Pose& pose);
    /// Moves a static collider (world space) or a part (body space).
    void SetColliderPose(ColliderId id, const Pose& pose);
    void SetColliderLayer(ColliderId id, int layer);
    /// The collider's frame in world space now.
    Pose ColliderWorldPose(ColliderId id) const;

    // Joints. Linked bodies do not collide with each other.
    JointId CreateHinge(const HingeDesc& desc);
    JointId CreateConeTwist(const ConeTwistDesc& desc);
    void DestroyJoint(JointId id);
    bool IsAlive(JointId id) const;

    // Layers: a symmetric matrix, all pairs colliding at first.
    void SetLayerCollision(int a, int b, bool collide);
    bool LayersCollide(int a, int b) const;
    uint32_t LayerMask(int layer) const;

    // World.
    void SetGravity(const glm::vec3& g);
    glm::vec3 gravity() const;
    const WorldSettings& settings() const;
    /// Substeps and solver iterations of later steps (at least 1 each): for weighing their
    /// cost against joint stretch (bench/game); the game keeps WorldSettings' counts.
    void SetStepQuality(int substeps, int solverIterations);
    /// Joint projection on or off for later steps (bench/game weighs it; the game keeps it on).
    void SetJointProjection(bool on);
    /// One fixed step of dt seconds, in settings().substeps equal substeps.
    void Step(float dt);
    /// Rebuilds the Bullet world from the live objects in creation order, so that a scene
    /// starts as in a fresh world. Forgets which pairs were touching.
    void Rebuild();

    /// Pairs that started touching in the last Step, sorted by creation order of a, then b.
    std::span<const ContactEvent> NewContacts() const;
    std::span<const ContactPointData> ContactPoints() const;
    std::span<const TriggerEvent> NewTriggers() const;

    // Queries (world space). Triggers count only with filter.hitTriggers.
    /// Closest hit along a ray; a ray starting inside a collider does not hit it.
    bool Raycast(const glm::vec3& origin, const glm::vec3& direction, float maxDistance,
                 const QueryFilter& filter, QueryHit& hit) const;
    /// Closest hit of a moving sphere; one already touching at the start hits at distance 0.
    bool SphereCast(const glm::vec3& origin, float radius, const glm::vec3& direction,
                    float maxDistance, const QueryFilter& filter, QueryHit& hit) const;
    /// Every collider overlapping (or touching) the sphere, in creation order. Clears `out`.
    void OverlapSphere(const glm::vec3& center, float radius, const QueryFilter& filter,
                       std::vector<ColliderId>& out) const;

    /// Counts of live objects (tests, debugging).
    int bodyCount() const;
    int colliderCount() const;
    /// Records every later call into `trace` (null stops); the trace must outlive the
    /// recording. Objects made before it started are not numbered: start it on an empty world.
    void SetTrace(BulletTrace* trace);
    /// A fingerprint of every live body's pose and velocity, in creation order, bit for bit.
    uint64_t StateHash() const;

    struct Impl;  ///< internal

  private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace eng::physics
