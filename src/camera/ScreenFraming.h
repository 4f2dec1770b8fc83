// What the screen shows of the world, for the camera that frames the level and for the report
// that measures it: the boxes of an object's meshes, whether they lie wholly inside a part of
// the screen, and whether a point is hidden behind other meshes.
#pragma once

#include <vector>

#include "core/Engine.h"
#include "vcam/Framing.h"

namespace eng {
class Camera;
}

namespace framing {

/// An oriented box: a mesh's bounds (object space) and its object's world matrix.
struct MeshBox {
    eng::Mat4 world{1.0f};
    eng::Mat4 inverse{1.0f};  ///< world to the mesh's object space
    eng::Vec3 min{0.0f}, max{0.0f};
};

/// Appends the boxes of every mesh drawn at or below `root` (objects active in the hierarchy,
/// enabled renderers with a mesh). Objects below `root` on a layer of `skipLayers` (bits by
/// layer number) are left out with everything under them.
void CollectMeshBoxes(eng::GameObject& root, std::vector<MeshBox>& out, uint32_t skipLayers = 0);

/// The world axis-aligned box around every mesh drawn at or below `root` (less `skipLayers`,
/// as above); false when there is none.
bool WorldBounds(eng::GameObject& root, eng::Vec3& min, eng::Vec3& max, uint32_t skipLayers = 0);

/// The layers of the ragdoll, which rides under the piece it holds: a piece's own meshes are
/// found without it.
uint32_t RagdollLayers();

/// The play area: the screen less `margin` on every side and less the HUD's top band
/// (`topBand`, a fraction of the height from the top).
eng::vcam::SafeArea PlayArea(float topBand, float margin);

/// True when every corner of every box lies in front of `camera` and inside `area` of a screen
/// of `pixels` (width, height).
bool WhollyInArea(const eng::Camera& camera, eng::Vec2 pixels, const std::vector<MeshBox>& boxes,
                  const eng::vcam::SafeArea& area);
/// True when the point lies in front of `camera` and inside `area`.
bool PointInArea(const eng::Camera& camera, eng::Vec2 pixels, const eng::Vec3& point,
                 const eng::vcam::SafeArea& area);

/// True when the straight line from `eye` to `point` passes through one of the boxes, each
/// grown by `pad` world units on every side.
bool Hidden(const eng::Vec3& eye, const eng::Vec3& point, const std::vector<MeshBox>& boxes,
            float pad = 0.0f);

/// The fraction (0 to 1) of the parts that `occluders` (grown by `pad`) hide from `eye`, each
/// part seen at the middle of its box; 0 for no parts.
float HiddenFraction(const eng::Vec3& eye, const std::vector<MeshBox>& parts,
                     const std::vector<MeshBox>& occluders, float pad = 0.0f);
/// HiddenFraction for groups of parts, with the meshes at or below `occluders` (less
/// `skipLayers`, as CollectMeshBoxes finds them) as the occluders: `parts` holds the groups one
/// after another, `ends` where each ends, and `out` gets one fraction per group. The occluders
/// are walked once, and those nowhere near the sight lines cost a box test each.
void HiddenFractionsBehind(const eng::Vec3& eye, const std::vector<MeshBox>& parts,
                           const std::vector<size_t>& ends, eng::GameObject& occluders,
                           uint32_t skipLayers, float pad, std::vector<float>& out);

}  // namespace framing
