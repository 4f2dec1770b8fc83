// Collider registration and wireframes.
#include "physics/Collider.h"

#include <algorithm>

#include "core/DebugDraw.h"
#include "core/Transform.h"
#include "physics/PhysicsWorld.h"

namespace eng {

Rigidbody* Collider::attachedRigidbody() const {
    // Null while the collider is in no physics world, as well as for a static one.
    return world_ ? world_->AttachedBody(*this) : nullptr;
}

void Collider::OnEnable() {
    PhysicsWorld::Current().Register(*this);
}

void Collider::OnDisable() {
    // Goes through the stored world_ instead of Current(); null means there is nothing to leave.
    if (world_) world_->Unregister(*this);
}

void Collider::OnDebugDraw(DebugDraw& draw) {
    const Color color = isTrigger ? Color(1.0f, 0.8f, 0.2f, 1.0f) : Color(0.3f, 1.0f, 0.4f, 1.0f);
    Transform& t = transform();
    // Mirrored objects have negative scale; without abs a capsule's radius could come out
    // negative.
    physics::ShapeDesc s = WorldShape(glm::abs(t.lossyScale()));
    Vec3 c = t.TransformPoint(center);
    Quat q = t.rotation();
    switch (s.type) {
        case physics::ShapeType::Box:
            draw.WireBox(c, s.halfExtents, q, color);
            break;
        case physics::ShapeType::Sphere:
            draw.WireSphere(c, s.radius, color);
            break;
        case physics::ShapeType::Capsule: {
            Vec3 axis(0.0f), side(0.0f), side2(0.0f);
            int d = std::clamp(s.direction, 0, 2);
            axis[d] = 1.0f;
            // The modulo wraps to the two axes across the capsule: d = 1 gives side Z and side2 X.
            side[(d + 1) % 3] = 1.0f;
            side2[(d + 2) % 3] = 1.0f;
            // Height includes the caps, so sphere centres sit this far from the middle: height 2
            // and radius 0.5 give 0.5. At 0 both spheres coincide.
            float half = std::max(s.height * 0.5f - s.radius, 0.0f);
            Vec3 a = c + q * axis * half, b = c - q * axis * half;
            draw.WireSphere(a, s.radius, color);
            draw.WireSphere(b, s.radius, color);
            for (Vec3 off : {side, -side, side2, -side2}) {
                Vec3 o = q * off * s.radius;
                draw.Line(a + o, b + o, color);
            }
            break;
        }
    }
}

}  // namespace eng
