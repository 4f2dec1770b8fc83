// The debug-draw interface: lines and spheres in world space, shown in the debug overlay.
// The renderer implements it; components draw through it in OnDebugDraw.
#pragma once

#include "core/Math.h"

namespace eng {

class DebugDraw {
public:
    virtual ~DebugDraw() = default;
    virtual void Line(const Vec3& from, const Vec3& to, const Color& color) = 0;
    virtual void WireSphere(const Vec3& center, float radius, const Color& color) = 0;
    virtual void SolidSphere(const Vec3& center, float radius, const Color& color) = 0;
    /// An oriented box: centre, half extents along the rotation's axes.
    virtual void WireBox(const Vec3& center, const Vec3& halfExtents, const Quat& rotation,
                         const Color& color);
};

}  // namespace eng
