// A half-line in world space, as cameras cast them from screen points.
#pragma once

#include "core/Math.h"

namespace eng {

struct Ray {
    Vec3 origin{0.0f};
    /// Unit length.
    Vec3 direction{0.0f, 0.0f, 1.0f};
    Vec3 GetPoint(float distance) const { return origin + direction * distance; }
};

}  // namespace eng
