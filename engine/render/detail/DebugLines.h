// The renderer's DebugDraw: collects lines and spheres for this frame's overlay.
#pragma once

#include <vector>

#include "core/DebugDraw.h"
#include "render/detail/FrameData.h"

namespace eng::render::detail {

class DebugLines : public DebugDraw {
  public:
    void Line(const Vec3& from, const Vec3& to, const Color& color) override;
    void WireSphere(const Vec3& center, float radius, const Color& color) override;
    void SolidSphere(const Vec3& center, float radius, const Color& color) override;

    std::vector<LineVertex> lines;
    std::vector<detail::SolidSphere> spheres;
    void Clear() {
        lines.clear();
        spheres.clear();
    }
};

}  // namespace eng::render::detail
