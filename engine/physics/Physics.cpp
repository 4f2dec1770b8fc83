// The free query and settings functions over the current physics world.
#include "physics/Physics.h"

#include "physics/PhysicsWorld.h"

namespace eng::physics {

// Forwards each free function to the engine's current PhysicsWorld, which is made on the first
// call if none exists yet. Queries go to the world itself, which syncs before asking Bullet; layer
// and gravity settings go straight to its Bullet world. Nothing is stored here, so the settings
// last no longer than that world.
bool Raycast(const Vec3& origin, const Vec3& direction, RaycastHit& hit, float maxDistance,
             uint32_t layerMask, QueryTriggerInteraction triggers) {
    return PhysicsWorld::Current().Raycast(origin, direction, maxDistance, layerMask, triggers,
                                           &hit);
}

// Passes a null hit, so the world skips looking up the collider and its body and reports just
// whether something was struck.
bool Raycast(const Vec3& origin, const Vec3& direction, float maxDistance, uint32_t layerMask,
             QueryTriggerInteraction triggers) {
    return PhysicsWorld::Current().Raycast(origin, direction, maxDistance, layerMask, triggers,
                                           nullptr);
}

bool SphereCast(const Vec3& origin, float radius, const Vec3& direction, RaycastHit& hit,
                float maxDistance, uint32_t layerMask, QueryTriggerInteraction triggers) {
    return PhysicsWorld::Current().SphereCast(origin, radius, direction, maxDistance, layerMask,
                                              triggers, &hit);
}

int OverlapSphere(const Vec3& center, float radius, std::vector<Collider*>& results,
                  uint32_t layerMask, QueryTriggerInteraction triggers) {
    return PhysicsWorld::Current().OverlapSphere(center, radius, layerMask, triggers, results);
}

void SetQueriesHitTriggers(bool hit) {
    PhysicsWorld::Current().queriesHitTriggers = hit;
}
bool QueriesHitTriggers() {
    return PhysicsWorld::Current().queriesHitTriggers;
}

// The matrix stores which pairs collide, the opposite of ignoring, so the flag is negated here and
// again when it is read back.
void IgnoreLayerCollision(int layer1, int layer2, bool ignore) {
    PhysicsWorld::Current().bullet().SetLayerCollision(layer1, layer2, !ignore);
}

bool GetIgnoreLayerCollision(int layer1, int layer2) {
    return !PhysicsWorld::Current().bullet().LayersCollide(layer1, layer2);
}

uint32_t GetLayerCollisionMask(int layer) {
    return PhysicsWorld::Current().bullet().LayerMask(layer);
}

void IgnoreLayerCollision(std::string_view layer1, std::string_view layer2, bool ignore) {
    int a = layers::NameToLayer(layer1), b = layers::NameToLayer(layer2);
    // NameToLayer gives a negative number for an unknown name; passing that on would use it as a
    // layer index, so both must be found.
    if (a >= 0 && b >= 0) IgnoreLayerCollision(a, b, ignore);
}

bool GetIgnoreLayerCollision(std::string_view layer1, std::string_view layer2) {
    return GetIgnoreLayerCollision(layers::NameToLayer(layer1), layers::NameToLayer(layer2));
}

void SetGravity(const Vec3& gravity) {
    PhysicsWorld::Current().bullet().SetGravity(gravity);
}
Vec3 Gravity() {
    return PhysicsWorld::Current().bullet().gravity();
}

// Needed when an object is moved and then queried again within one frame, because queries do not
// repeat a sync already made for that frame and fixed time.
void SyncTransforms() {
    PhysicsWorld::Current().SyncTransforms();
}

}  // namespace eng::physics
