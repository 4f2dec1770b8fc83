// Placements of an instanced field, and their per-frame submission.
#include "render/InstancedField.h"

#include <algorithm>
#include <cmath>
#include <random>
#include <stdexcept>

#include <fmt/format.h>

#include "render/Graphics.h"

namespace eng {

// Builds one object-to-world matrix per grid point from a seeded generator, then queues the whole
// array each frame, once per sub-mesh that has a material. The matrices persist between frames, so
// field changes show only after regeneration. The old ones are dropped first, so an empty or
// oversized grid leaves nothing to draw.
void InstancedField::Generate() {
    matrices_.clear();
    if (countX <= 0 || countZ <= 0) return;
    // Widened before multiplying so a huge grid cannot overflow; 256 x 256 gives exactly the 65536
    // allowed.
    const int64_t count = static_cast<int64_t>(countX) * countZ;
    if (count > kMaxPlacements)
        throw std::runtime_error(fmt::format("{} x {} placements; a field has at most {}", countX,
                                             countZ, kMaxPlacements));
    matrices_.reserve(static_cast<size_t>(count));
    // Every placement draws the same five numbers whatever the fields say, so changing one
    // range never reshuffles the others. Distributions refuse min > max; sort them.
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> shift(-std::abs(jitter), std::abs(jitter));
    std::uniform_real_distribution<float> scale(std::min(scaleMin, scaleMax),
                                                std::max(scaleMin, scaleMax));
    std::uniform_real_distribution<float> height(std::min(heightMin, heightMax),
                                                 std::max(heightMin, heightMax));
    std::uniform_real_distribution<float> turn(0.0f, 360.0f);
    for (int z = 0; z < countZ; ++z)
        for (int x = 0; x < countX; ++x) {
            // Separate statements fix the order of the draws; reordering them would change the
            // layout a given seed produces.
            const float dz = shift(rng);
            const float dx = shift(rng);
            const float k = scale(rng);
            const float h = height(rng);
            const float yaw = turn(rng);
            // spacing is a Vec2, so its y is the step along world z.
            const Vec3 p(origin.x + x * spacing.x + dx, origin.y, origin.z + z * spacing.y + dz);
            // With k = 2 and h = 1.5 a placement is scaled by 2 across and 3 in height.
            matrices_.push_back(
                math::TRS(p, math::Euler(0.0f, randomTurn ? yaw : 0.0f, 0.0f), Vec3(k, k * h, k)));
        }
}

void InstancedField::LateUpdate(float) {
    if (!mesh || matrices_.empty()) return;
    const int parts = std::min(mesh->subMeshCount(), static_cast<int>(materials.size()));
    for (int i = 0; i < parts; ++i)
        if (materials[i])
            render::DrawMeshInstanced(*mesh, i, *materials[i], matrices_.data(), matrices_.size(),
                                      castShadows, receiveShadows);
}

}  // namespace eng
