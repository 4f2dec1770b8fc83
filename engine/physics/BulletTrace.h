// A record of every call made on a BulletWorld, in order: what a benchmark needs to do the same
// physics work again on bare Bullet (bench/game), and a way to see what the engine asks of the
// adapter. Objects are numbered by creation from 1 (bodies, colliders and joints apart); ids
// inside the recorded descriptions are replaced by those numbers.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "physics/BulletWorld.h"

namespace eng::physics {

struct TraceOp {
    enum class Kind : uint8_t {
        CreateBody,        // body = number, desc = bodies[index]
        DestroyBody,       // body
        SetBodyPose,       // body, pose
        MoveKinematic,     // body, pose
        SetVelocity,       // body, v
        SetAngularVelocity,
        AddForce,          // body, v, mode
        AddTorque,
        SetKinematic,      // body, flag
        SetMass,           // body, x
        SetDrag,           // body, x (drag), y (angular drag)
        SetUseGravity,     // body, flag
        SetConstraints,    // body, mask (freeze bits)
        SetBodyLayer,      // body, layer
        CreateCollider,    // collider = number, body (0: static), desc = colliders[index]
        DestroyCollider,   // collider
        SetColliderShape,  // collider, shape = shapes[index], pose
        SetColliderPose,   // collider, pose
        SetColliderLayer,  // collider, layer
        CreateHinge,       // joint = number, hinges[index] (bodies by number)
        CreateConeTwist,   // joint = number, cones[index]
        DestroyJoint,      // joint
        SetLayerCollision, // layer, other, flag
        SetGravity,        // v
        Step,              // x = dt
        Rebuild,
        Raycast,           // pose.position = origin, v = direction, x = max distance, mask, flag
        SphereCast,        // as Raycast, y = radius
        OverlapSphere,     // pose.position = centre, y = radius, mask, flag
    };
    Kind kind = Kind::Step;
    uint32_t body = 0, collider = 0, joint = 0;
    uint32_t index = 0;  ///< into the trace's description lists
    Pose pose;
    glm::vec3 v{0.0f};
    float x = 0.0f, y = 0.0f;
    int layer = 0, other = 0;
    uint32_t mask = 0;  ///< freeze bits, or a query's layer mask
    ForceMode mode = ForceMode::Force;
    bool flag = false;  ///< kinematic, gravity, collide, or a query's trigger choice
};

struct BulletTrace {
    WorldSettings settings;  ///< the world's when recording started
    std::vector<TraceOp> ops;
    std::vector<BodyDesc> bodies;          ///< body ids replaced by numbers
    std::vector<ColliderDesc> colliders;   ///< `body` holds the body's number in .index
    std::vector<ShapeDesc> shapes;
    std::vector<HingeDesc> hinges;         ///< `body`, `connected` by number in .index
    std::vector<ConeTwistDesc> cones;
    uint32_t bodyCount = 0, colliderCount = 0, jointCount = 0;
    /// When set, the world's StateHash after every step, to find where a replay parts ways.
    bool hashSteps = false;
    std::vector<uint64_t> stepHashes;

    /// Steps recorded from op `from` on.
    int64_t StepsFrom(size_t from) const {
        int64_t n = 0;
        for (size_t i = from; i < ops.size(); ++i) n += ops[i].kind == TraceOp::Kind::Step;
        return n;
    }
};

/// FNV-1a over float bits: BulletWorld::StateHash and a bare replay fold each body's position,
/// rotation (x, y, z, w) and velocity in creation order, so equal motion gives equal values.
struct StateHasher {
    uint64_t h = 14695981039346656037ull;
    void Add(float f) {
        uint32_t bits;
        std::memcpy(&bits, &f, sizeof bits);
        for (int i = 0; i < 4; ++i) h = (h ^ ((bits >> (8 * i)) & 0xffu)) * 1099511628211ull;
    }
};

}  // namespace eng::physics
