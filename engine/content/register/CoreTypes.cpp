// Reflection of the core types: Transform's local pose as files write it, and GameObject's own
// properties (files give those as object keys; animation and tools set them by name).
#include "content/Content.h"
#include "content/TypeBuilder.h"
#include "core/GameObject.h"
#include "core/Transform.h"

namespace eng::content {

void RegisterPrefabKind();

void RegisterCoreTypes() {
    // Local to the parent: a file describes the hierarchy as it is authored.
    Reflect<Transform>()
        .Property<Vec3>(
            "position", +[](const Transform& t) { return t.localPosition(); },
            +[](Transform& t, const Vec3& v) { t.SetLocalPosition(v); })
        .Property<Quat>(
            "rotation", +[](const Transform& t) { return t.localRotation(); },
            +[](Transform& t, const Quat& q) { t.SetLocalRotation(q); })
        .Property<Vec3>(
            "scale", +[](const Transform& t) { return t.localScale(); },
            +[](Transform& t, const Vec3& v) { t.SetLocalScale(v); });
    Reflect<GameObject>()
        .Property<std::string>(
            "name", +[](const GameObject& g) { return g.name(); },
            +[](GameObject& g, const std::string& v) { g.SetName(v); })
        .Property<std::string>(
            "tag", +[](const GameObject& g) { return g.tag(); },
            +[](GameObject& g, const std::string& v) { g.SetTag(v); })
        .Property<int32_t>(
            "layer", +[](const GameObject& g) { return static_cast<int32_t>(g.layer()); },
            +[](GameObject& g, const int32_t& v) { g.SetLayer(v); })
        .Property<bool>(
            "active", +[](const GameObject& g) { return g.activeSelf(); },
            +[](GameObject& g, const bool& v) { g.SetActive(v); });
    RegisterPrefabKind();
}

}  // namespace eng::content
