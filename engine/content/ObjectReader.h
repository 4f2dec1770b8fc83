// Builds objects from scene and prefab documents.
//
// Scene:  {"objects": [object, ...]}            Prefab: {"root": object}
// Object: {"name", "tag", "layer", "active", "transform": {...}, "components": [...],
//          "children": [...]}
// Nested prefab instance: {"prefab": "prefabs/x.prefab.json", "name", "tag", "layer", "active",
//          "transform", "overrides": {"Child/Path": {"name", "active", "transform",
//          "components": {"Type": {fields}}}}, "components": [added], "children": [added]}
//
// Object references in a file are paths from the file's top-level objects ("Canvas/TopBar/Coins";
// in a prefab the root's own name comes first).
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "content/ContentCounts.h"
#include "content/Json.h"
#include "content/ReadContext.h"
#include "core/Engine.h"

namespace eng::content {

class TypeReflection;

class ObjectReader {
  public:
    /// target: the scene top-level objects go to (null: the engine's build scene or the loaded
    /// scene). Children go wherever their parent is.
    ObjectReader(Engine& engine, ReadContext& context, Scene* target);

    /// Builds a scene document. On an error everything built is destroyed and ContentError
    /// rethrown. Call inside BeginBatch/EndBatch so that OnCreate runs after the whole file.
    std::vector<GameObject*> ReadScene(const Json& doc);
    /// Builds a prefab document and returns its root.
    GameObject& ReadPrefab(const Json& doc);
    /// What the file built, nested copies included (complete once a Read returned). Reading
    /// refuses a file that passes a budget (core/Budgets.h) before building past it.
    const ContentCounts& counts() const { return counts_; }

  private:
    GameObject& ReadObject(const Json& j, Transform* parent, const std::string& parentPath);
    GameObject& ReadInstance(const Json& j, Transform* parent, const std::string& parentPath);
    void ReadIdentity(const Json& j, GameObject& go);
    void ReadTransform(const Json& j, GameObject& go);
    void ReadComponents(const Json& j, GameObject& go);
    void ReadComponentFields(const Json& j, Component& c);
    void ApplyOverride(const Json& j, GameObject& go);
    /// The "components" and "children" of an object or instance at path.
    void ReadComponentsAndChildren(const Json& j, GameObject& go, const std::string& path);
    void RegisterTree(GameObject& go, const std::string& path);
    const ComponentType* TransformTypeOf(const Json& j);
    void Track(GameObject& go, Transform* parent);
    void DestroyBuilt();
    /// Counts objects and components about to be made; fails, naming the budget, first when
    /// they would pass one. `what` says what makes them ("this object", "this copy of 'x'").
    void Charge(int64_t objects, int64_t components, const std::string& what);
    /// Counts the colliders and particles of what was built and checks their budgets.
    void FinishCounts();

    Engine& e_;
    ReadContext& c_;
    Scene* target_;
    std::unordered_map<std::string, GameObject*> byPath_;
    std::vector<Ref<GameObject>> roots_;
    ContentCounts counts_;
    bool prefab_ = false;  // building a prefab template: its objects count towards all prefabs'
};

}  // namespace eng::content
