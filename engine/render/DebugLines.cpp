// Debug lines and spheres in world space.
#include "render/detail/DebugLines.h"

#include <cmath>

namespace eng::render::detail {

// Gathers debug shapes into two lists for the renderer. A line adds two vertices, a solid sphere
// one entry, and a wire sphere 96 lines, 32 for each of three circles.
void DebugLines::Line(const Vec3& from, const Vec3& to, const Color& color) {
    lines.push_back({from, color});
    lines.push_back({to, color});
}

void DebugLines::WireSphere(const Vec3& c, float r, const Color& color) {
    constexpr int kSegments = 32;
    const Vec3 axes[3][2] = {
        {{1, 0, 0}, {0, 1, 0}}, {{0, 1, 0}, {0, 0, 1}}, {{1, 0, 0}, {0, 0, 1}}};
    for (const auto& ax : axes) {
        Vec3 prev = c + ax[0] * r;
        for (int i = 1; i <= kSegments; ++i) {
            // Step 8 of 32 is a quarter turn, c + ax[1] * r; step 32 closes the circle.
            float a = static_cast<float>(i) / kSegments * 2.0f * math::kPi;
            Vec3 p = c + (ax[0] * std::cos(a) + ax[1] * std::sin(a)) * r;
            Line(prev, p, color);
            prev = p;
        }
    }
}

void DebugLines::SolidSphere(const Vec3& c, float r, const Color& color) {
    spheres.push_back({c, r, color});
}

}  // namespace eng::render::detail
