// Exact ray, swept-sphere and overlap tests against boxes, spheres and capsules in world space.
// The queries use these instead of Bullet's narrow phase: they are exact, allocate nothing and
// treat every shape the same way (a ray starting inside a shape does not hit it).
#pragma once

#include <glm/glm.hpp>

namespace eng::physics::shapes {

/// A primitive placed in the world. Capsules are the segment p0-p1 grown by radius.
struct WorldShape {
    enum Kind { Box, Sphere, Capsule } kind = Box;
    glm::vec3 center{0.0f};
    glm::mat3 axes{1.0f};  ///< box axes as columns
    glm::vec3 halfExtents{0.5f};
    float radius = 0.5f;
    glm::vec3 p0{0.0f}, p1{0.0f};
};

/// The point of the solid shape nearest to p (p itself when inside).
glm::vec3 ClosestPoint(const WorldShape& s, const glm::vec3& p);
/// Whether a sphere overlaps or touches the shape.
bool OverlapsSphere(const WorldShape& s, const glm::vec3& center, float radius);
/// Ray with unit direction d against the shape: entry distance and surface normal.
/// No hit when the origin is inside.
bool Ray(const WorldShape& s, const glm::vec3& o, const glm::vec3& d, float& t, glm::vec3& normal);
/// A sphere of radius r moving from o along unit d (not touching at o): first contact distance.
bool SweptSphere(const WorldShape& s, const glm::vec3& o, const glm::vec3& d, float r, float& t);

}  // namespace eng::physics::shapes
