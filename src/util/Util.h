// Small stateless helpers over scene objects, transforms, vectors and floats.
#pragma once

#include <string>
#include <vector>

#include "core/Engine.h"

namespace Util {

/// Enables the mesh renderer and the collider of obj and of everything below it, depth first.
void ShowMeshRecursively(eng::GameObject& obj);
/// Disables the mesh renderer and the collider of obj and of everything below it.
void HideMeshRecursively(eng::GameObject& obj);
void SetLayerRecursively(eng::GameObject& obj, int layer);
/// True when every component differs by at most precision (false for NaN).
bool AlmostEqual(const eng::Vec3& v1, const eng::Vec3& v2, float precision);
/// The first direct child of parent with the tag, or nullptr.
eng::Transform* FindChildWithTag(eng::GameObject& parent, const std::string& tag);
/// The direct children with exactly this name, in child order.
std::vector<eng::Transform*> FindChildren(eng::Transform& transform, const std::string& name);
/// The middle of the whole-number interval that holds value, on its side of zero
/// (2.2 -> 2.5, 0 -> 0.5, -0.3 -> -0.5).
float RoundToNeareastHalf(float value);
/// Maps value from [a1, a2] onto [b1, b2], unclamped.
float Remap(float value, float a1, float a2, float b1, float b2);
/// 1 when targetDir lies to the right of fwd about up, -1 to the left (beyond a small dead
/// band on that side only), 0 otherwise.
float AngleDir(const eng::Vec3& fwd, const eng::Vec3& targetDir, const eng::Vec3& up);

}  // namespace Util
