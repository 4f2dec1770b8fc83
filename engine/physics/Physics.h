// Scene queries and world settings for game code: rays, sphere sweeps, sphere overlaps, the
// layer collision matrix and gravity. All in world space; they act on the engine's physics world
// (made on first use) and see poses as of the last physics step or transform sync.
#pragma once

#include <cstdint>
#include <limits>
#include <string_view>
#include <vector>

#include "core/Layers.h"
#include "core/Math.h"

namespace eng {
class Collider;
class Rigidbody;
class Transform;
}  // namespace eng

namespace eng::physics {

/// Whether a query sees trigger colliders.
enum class QueryTriggerInteraction { UseGlobal, Ignore, Collide };

/// Every layer but "Ignore Raycast".
constexpr uint32_t kDefaultRaycastLayers = ~(1u << layers::kIgnoreRaycast);
constexpr float kInfinity = std::numeric_limits<float>::infinity();

struct RaycastHit {
    Vec3 point{0.0f};       ///< world space; for a sphere cast, the touched point of the collider
    Vec3 normal{0.0f};      ///< surface normal at the hit
    float distance = 0.0f;  ///< along the direction, from the origin (the sphere's centre)
    Collider* collider = nullptr;
    Rigidbody* rigidbody = nullptr;  ///< the collider's body, or null
    Transform* transform = nullptr;  ///< the body's transform, or the collider's without one
};

/// Closest hit along the ray. A ray starting inside a collider does not hit it.
bool Raycast(const Vec3& origin, const Vec3& direction, RaycastHit& hit,
             float maxDistance = kInfinity, uint32_t layerMask = kDefaultRaycastLayers,
             QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
bool Raycast(const Vec3& origin, const Vec3& direction, float maxDistance = kInfinity,
             uint32_t layerMask = kDefaultRaycastLayers,
             QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);

/// Closest hit of a sphere of `radius` moved from origin along direction. A collider the
/// sphere already touches at the start is hit at distance 0.
bool SphereCast(const Vec3& origin, float radius, const Vec3& direction, RaycastHit& hit,
                float maxDistance = kInfinity, uint32_t layerMask = kDefaultRaycastLayers,
                QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);

/// Every collider whose shape overlaps or touches the sphere, in creation order, into
/// `results` (cleared first; keep the vector to avoid allocating). Returns the count.
int OverlapSphere(const Vec3& center, float radius, std::vector<Collider*>& results,
                  uint32_t layerMask = layers::kAll,
                  QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);

/// Whether UseGlobal queries see triggers (true at first).
void SetQueriesHitTriggers(bool hit);
bool QueriesHitTriggers();

// The layer collision matrix (symmetric; every pair collides at first). Changes take effect
// for the next contact.
void IgnoreLayerCollision(int layer1, int layer2, bool ignore = true);
bool GetIgnoreLayerCollision(int layer1, int layer2);
/// The layers that `layer` collides with.
uint32_t GetLayerCollisionMask(int layer);
/// The same by layer names (see core/Layers.h); unknown names change nothing.
void IgnoreLayerCollision(std::string_view layer1, std::string_view layer2, bool ignore = true);
bool GetIgnoreLayerCollision(std::string_view layer1, std::string_view layer2);

/// World gravity in units/s²; (0, -9.81, 0) for every scene until it sets its own.
void SetGravity(const Vec3& gravity);
Vec3 Gravity();

/// Pushes moved transforms of static and kinematic colliders to the physics world now
/// (queries otherwise see them as of the last physics step).
void SyncTransforms();

}  // namespace eng::physics
