/*
 * Free functions that keep no state of their own. The recursive ones change the given object first
 * and then its whole subtree, while the child searches look one level down only.
 */
#include "util/Util.h"

#include <cmath>

#include "physics/Collider.h"
#include "render/MeshRenderer.h"

namespace Util {
namespace {

void SetMeshAndColliderRecursively(eng::GameObject& obj, bool enabled) {
    // Objects lacking a renderer or collider are passed over, but their children are still
    // visited.
    if (auto* renderer = obj.GetComponent<eng::MeshRenderer>()) renderer->SetEnabled(enabled);
    if (auto* collider = obj.GetComponent<eng::Collider>()) collider->SetEnabled(enabled);
    for (eng::Transform* child : obj.transform().children())
        SetMeshAndColliderRecursively(child->gameObject(), enabled);
}

}  // namespace

void ShowMeshRecursively(eng::GameObject& obj) { SetMeshAndColliderRecursively(obj, true); }
void HideMeshRecursively(eng::GameObject& obj) { SetMeshAndColliderRecursively(obj, false); }

void SetLayerRecursively(eng::GameObject& obj, int layer) {
    obj.SetLayer(layer);
    for (eng::Transform* child : obj.transform().children()) SetLayerRecursively(child->gameObject(), layer);
}

bool AlmostEqual(const eng::Vec3& v1, const eng::Vec3& v2, float precision) {
    // The bound is inclusive, so a precision of 0 accepts exactly equal vectors.
    return std::fabs(v1.x - v2.x) <= precision && std::fabs(v1.y - v2.y) <= precision &&
           std::fabs(v1.z - v2.z) <= precision;
}

eng::Transform* FindChildWithTag(eng::GameObject& parent, const std::string& tag) {
    for (eng::Transform* child : parent.transform().children())
        if (child->gameObject().CompareTag(tag)) return child;
    return nullptr;
}

std::vector<eng::Transform*> FindChildren(eng::Transform& transform, const std::string& name) {
    std::vector<eng::Transform*> out;
    for (eng::Transform* child : transform.children())
        if (child->gameObject().name() == name) out.push_back(child);
    return out;
}

float RoundToNeareastHalf(float value) {
    // The cast drops the fraction towards zero: -2.7 gives 2 here and -2.5 in the end. The value
    // must fit in an int32_t.
    float whole = std::fabs(static_cast<float>(static_cast<int32_t>(value)));
    float sign = value >= 0.0f ? 1.0f : -1.0f;
    return (whole + 0.5f) * sign;
}

float Remap(float value, float a1, float a2, float b1, float b2) {
    // Remap(5, 0, 10, 20, 40) gives 20 + 0.5 * 20 = 30. a1 and a2 must differ, as their difference
    // is the divisor.
    return b1 + (value - a1) / (a2 - a1) * (b2 - b1);
}

float AngleDir(const eng::Vec3& fwd, const eng::Vec3& targetDir, const eng::Vec3& up) {
    // With up +Y and fwd +Z the cross product is +X, so a target at +X gives 1. Nothing is
    // normalized, so the -0.01 threshold below scales with the input lengths.
    float d = glm::dot(glm::cross(up, fwd), targetDir);
    if (d > 0.0f) return 1.0f;
    if (d < -0.01f) return -1.0f;
    return 0.0f;
}

}  // namespace Util
