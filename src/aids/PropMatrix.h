// The placement matrix of a prop marker, shared by the prop drawers.
#pragma once

#include "core/Transform.h"

namespace aids {

/// World position and rotation of `t` with its local (not world) scale, so a marker can sit
/// under a scaled group without its prop being stretched by it.
inline eng::Mat4 PropMatrix(const eng::Transform& t) {
    return eng::math::TRS(t.position(), t.rotation(), t.localScale());
}

}  // namespace aids
