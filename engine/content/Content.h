// The content module's entry points: setting it up for an engine, scene files, data-asset kinds
// and the whole-content check.
#pragma once

#include <functional>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include "content/AssetDatabase.h"
#include "content/Codec.h"
#include "content/ReadContext.h"

namespace eng::content {

/// Sets content up for an engine: its asset database at assetRoot (an existing one is kept),
/// the remap hook that repoints reflected references in instantiated copies, the scene-file
/// loader, the core types and the prefab kind. Reads assetRoot/project.json (tags, layer
/// names) when present.
AssetDatabase& Install(Engine& engine, const std::string& assetRoot);

/// Registers Transform and the prefab kind (Install does it; tests without files may too).
void RegisterCoreTypes();

/// Builds scenes/<name>.scene.json into the loaded scene. False with the reason when the file
/// is missing or wrong; nothing of it is left behind then. The scene loader of Install.
bool LoadSceneFile(const std::string& name, std::string& reason);

/// Builds the scene document at path into target (null: the loaded scene). Throws ContentError.
/// OnCreate runs at the end of the enclosing batch (scene loads are one).
/// `counts`, when given, gets what the file built (its objects, components, ...).
std::vector<GameObject*> BuildSceneFile(AssetDatabase& db, const std::string& path, Scene* target,
                                        ContentCounts* counts = nullptr);
/// The same for a parsed document; `file` names it in errors.
std::vector<GameObject*> BuildSceneDocument(AssetDatabase& db, const Json& doc,
                                            const std::string& file, Scene* target,
                                            ContentCounts* counts = nullptr);

/// A rule a built scene must keep beyond its file format (a game's own invariants): given the
/// scene's root objects, one line per problem, each naming the object; none when it holds.
using SceneRule = std::function<std::vector<std::string>(const std::vector<GameObject*>& roots)>;
/// Adds (or replaces, by name) a rule that CheckAll applies to every scene it builds.
void AddSceneRule(const std::string& name, SceneRule rule);

/// Makes a scene the check requires: without a code builder of that name, scenes/<name>.scene.json
/// must be a readable file (a game's first scene, its main scene). Idempotent.
void RequireScene(const std::string& name);

/// Loads every scene, prefab and data asset under assetRoot, applies the scene rules, and
/// writes every error to report: a broken file once, followed by the files that fail only
/// because they include it; then how much of each budget the content uses at most, and
/// where. 0 when everything loads, 1 otherwise. Types and kinds of the game
/// must be registered before. Uses the current engine, or makes one for the check.
int CheckAll(const std::string& assetRoot, std::ostream& report);

/// Data assets read field by field: files under folder ending with suffix are a T (reflected,
/// derived from Asset). Data assets may name other assets, not scene objects.
template <class T>
void RegisterRecordAsset(const std::string& folder, const std::string& suffix = ".json") {
    static_assert(std::is_base_of_v<Asset, T>);
    AssetKind kind;
    kind.name = TypeNameOf<T>();
    kind.folder = folder;
    kind.suffix = suffix;
    kind.load = [](AssetLoad& load) -> std::unique_ptr<Asset> {
        auto a = std::make_unique<T>();
        load.read.SetObjectsAllowed(false);
        Codec<T>::Read(*load.document, *a, load.read);
        return a;
    };
    RegisterAssetKind(std::move(kind));
}

/// Plain reflected values as assets (fields name them as `const T*`).
template <class T>
void RegisterValueAsset(const std::string& name, const std::string& folder,
                        const std::string& suffix) {
    AssetKind kind;
    kind.name = name;
    kind.folder = folder;
    kind.suffix = suffix;
    kind.load = [](AssetLoad& load) -> std::unique_ptr<Asset> {
        auto a = std::make_unique<ValueAsset<T>>();
        load.read.SetObjectsAllowed(false);
        Codec<T>::Read(*load.document, a->value, load.read);
        return a;
    };
    RegisterAssetKind(std::move(kind));
}

}  // namespace eng::content
