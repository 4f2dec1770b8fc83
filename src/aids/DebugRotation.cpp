#include "aids/DebugRotation.h"

#include <fmt/format.h>

#include <cmath>

#include "core/Log.h"
#include "core/Transform.h"

void DebugRotation::Update(float) {
    // Four decimals: a rotation by exactly 90 degrees leaves a rounding residue of about 1e-8
    // that would read as noise; adding 0 turns -0 into 0.
    const float dot = glm::dot(transform().up(), eng::Vec3(0, 1, 0));
    eng::log::Info(fmt::format("{}", std::round(dot * 1e4f) / 1e4f + 0.0f));
}
