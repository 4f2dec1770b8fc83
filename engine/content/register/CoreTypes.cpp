// Reflection of the core types: Transform's local pose as files write it.
#include "content/Content.h"
#include "content/TypeBuilder.h"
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
    RegisterPrefabKind();
}

}  // namespace eng::content
