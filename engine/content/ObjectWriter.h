// Saving: objects, scenes, prefabs and data assets back to documents that read back into the
// same objects. Only what differs from the field initialisers is written. Prefab instances are
// written out in full (their link to the prefab is not kept).
#pragma once

#include <string>
#include <vector>

#include "content/Json.h"

namespace eng {
class GameObject;
class Scene;
}  // namespace eng

namespace eng::content {

class AssetDatabase;
class TypeReflection;

/// {"objects": [...]} of the scene's top-level objects.
Json WriteScene(const Scene& scene, AssetDatabase* assets);
/// {"objects": [...]} of the given top-level objects.
Json WriteObjects(const std::vector<const GameObject*>& roots, AssetDatabase* assets);
/// {"root": {...}}.
Json WritePrefab(const GameObject& root, AssetDatabase* assets);
/// The fields of a reflected value that differ from its type's default.
Json WriteValue(const TypeReflection& type, const void* value, AssetDatabase* assets);

/// Writes a document to a path under the asset root (atomically: temp file, then rename).
/// Throws ContentError.
void SaveDocument(AssetDatabase& assets, const std::string& path, const Json& doc);

}  // namespace eng::content
