// InstancedField: one mesh drawn at a jittered grid of placements, one instanced call per
// sub-mesh, so thousands of props cost a handful of draw calls.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/Component.h"
#include "core/Math.h"
#include "render/Material.h"
#include "render/Mesh.h"

namespace eng {

class InstancedField : public Component {
  public:
    std::shared_ptr<Mesh> mesh;
    /// Sub-mesh i is drawn with materials[i]; sub-meshes without a material are skipped.
    std::vector<std::shared_ptr<Material>> materials;
    /// Grid size along world x and z; at most kMaxPlacements placements in all.
    static constexpr int64_t kMaxPlacements = 65536;
    int countX = 10;
    int countZ = 10;
    /// Distance between neighbouring grid points along x and z, world units.
    Vec2 spacing{1.0f, 1.0f};
    /// World position of the grid point (0, 0); the field ignores its own transform.
    Vec3 origin{0.0f};
    /// Each placement moves by up to this much along x and z, world units.
    float jitter = 0.0f;
    /// Uniform scale per placement, drawn from [scaleMin, scaleMax].
    float scaleMin = 1.0f;
    float scaleMax = 1.0f;
    /// Extra height factor on top of the uniform scale, drawn from [heightMin, heightMax].
    float heightMin = 1.0f;
    float heightMax = 1.0f;
    /// Turns each placement about y by a random angle.
    bool randomTurn = false;
    uint32_t seed = 0;
    bool castShadows = true;
    bool receiveShadows = true;

    /// Rebuilds the placements from the fields (done on creation; call after changing them).
    void Generate();
    const std::vector<Mat4>& matrices() const { return matrices_; }

    void OnCreate() override { Generate(); }
    void LateUpdate(float dt) override;

  private:
    std::vector<Mat4> matrices_;
};

}  // namespace eng
