// The asset database: loads an asset by path once, caches it (and the failure, if any), typed
// access. Paths are relative to the asset root and never leave it (absolute paths, '..' and
// links leading out are refused). Other modules register loaders for their kinds of asset.
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "content/Asset.h"
#include "content/Json.h"
#include "core/Engine.h"
#include "core/TypeName.h"

namespace eng::content {

class AssetDatabase;
class ReadContext;

/// What a loader gets: the path, its file, its parsed document (JSON kinds) and a read context
/// whose errors name the file.
struct AssetLoad {
    AssetDatabase& db;
    const std::string& path;
    const std::filesystem::path& file;
    const Json* document;  ///< null for kinds that are not JSON
    ReadContext& read;
};

/// A kind of asset: files under `folder` (may be "" for anywhere) ending with `suffix`.
struct AssetKind {
    std::string name;
    std::string folder;
    std::string suffix;
    bool json = true;
    /// Makes the asset or throws ContentError (through load.read.Fail).
    std::function<std::unique_ptr<Asset>(AssetLoad& load)> load;
};

/// Runs a kind's loader as the database does: anything it throws besides a ContentError (JSON
/// library faults, allocation failures, ...) comes out as a ContentError naming the file and
/// the JSON path where reading stopped.
std::unique_ptr<Asset> RunLoader(const AssetKind& kind, AssetLoad& load);

/// Registers (or replaces, by name) an asset kind. The most specific match of a path wins.
void RegisterAssetKind(AssetKind kind);
/// The kind a path belongs to, or null.
const AssetKind* FindAssetKind(std::string_view path);
std::vector<const AssetKind*> AssetKinds();

class AssetDatabase : public Subsystem {
  public:
    /// root: the asset folder as the user named it; messages start file names with it.
    explicit AssetDatabase(std::string root);
    ~AssetDatabase() override;

    const std::string& root() const { return root_; }
    /// Unique per database made in this process (caches elsewhere tell databases apart by it).
    uint64_t serial() const { return serial_; }
    /// "assets/levels/level03.json" for "levels/level03.json".
    std::string DisplayName(std::string_view path) const;

    /// The asset at path, loaded on first use; null when it is refused, missing or broken
    /// (`error` says why; the failure is remembered and not retried).
    const Asset* Load(std::string_view path, std::string* error = nullptr);
    template <class T>
    const T* Load(std::string_view path, std::string* error = nullptr) {
        const Asset* a = Load(path, error);
        if (!a) return nullptr;
        const T* t = dynamic_cast<const T*>(a);
        if (!t && error)
            *error = "asset '" + a->path() + "' is a " + a->kind() + ", not a " + TypeNameOf<T>();
        return t;
    }
    /// As Load, but throws ContentError ("no asset 'x'", "asset 'x' failed: ...", cycles).
    const Asset* LoadOrThrow(std::string_view path);

    /// Reads `doc` for path from now on instead of the file (a fuzzer's or a tool's content
    /// that is not on disk); the file must still exist. Before anything loads from path.
    void UseDocument(std::string_view path, Json doc);
    /// The parsed JSON document at path, cached (reloading a scene skips the parse).
    const Json& Document(std::string_view path);
    /// The raw text of a content file under the root (at most files::kContentCap bytes).
    /// Throws ContentError.
    std::string ReadText(std::string_view path) const;
    /// The bytes of a file under the root, read safely (a regular file, no link out of the
    /// root, at most `cap` bytes). Throws ContentError naming the asset and why.
    std::string ReadBytes(std::string_view path, size_t cap) const;
    /// The file of an asset path, confined to the root. Throws ContentError.
    std::filesystem::path FileOf(std::string_view path) const;
    bool Exists(std::string_view path) const;

    /// The prefab path of a template root, or null.
    const std::string* TemplatePath(const GameObject& root) const;
    /// The asset path of an asset or of a ValueAsset's value, or null.
    const std::string* PathOf(const void* assetOrValue) const;
    /// Paths under folder ending with suffix, sorted ("" folder: everywhere).
    std::vector<std::string> Files(std::string_view folder, std::string_view suffix) const;

    /// The roots of every prefab loaded so far (in the engine's template scene).
    std::vector<GameObject*> TemplateRoots() const;

    /// Why project.json (tags, layer names) could not be read when content was installed, or
    /// "" when it was read or there is none: a run cannot go on without its names.
    const std::string& projectError() const { return projectError_; }
    void SetProjectError(std::string error) { projectError_ = std::move(error); }

    /// Objects in every prefab loaded so far (the budget objectsInPrefabs holds them).
    int64_t prefabObjects() const { return prefabObjects_; }
    /// Decoded bytes of every image and every sound loaded so far.
    int64_t imageBytes() const { return imageBytes_; }
    int64_t audioBytes() const { return audioBytes_; }
    /// Counts the decoded size of an image (`bytes` of pixels) or a sound against its budget
    /// (imageBytes, audioBytes) before it is kept; throws ContentError at read's place, naming
    /// `what` and the budget, when it would pass it.
    void ChargeImage(int64_t bytes, ReadContext& read, std::string_view what);
    void ChargeAudio(int64_t bytes, ReadContext& read, std::string_view what);

    /// Whether prefabs named through a LazyPrefab wait for their first use (true) or load with
    /// the file that names them (false: a reload, which must find every broken file now).
    bool defersPrefabs() const { return defersPrefabs_; }
    void SetDefersPrefabs(bool defer) { defersPrefabs_ = defer; }

    /// Forgets failures and parsed documents (not loaded assets): for tools that edit files.
    void ForgetFailures();

    /// The file whose own fault made the load of `path` fail: `path` itself, or a file it
    /// includes (directly or further down). Empty when `path` has not failed.
    std::string FailureRoot(std::string_view path) const;
    /// The root of the latest failure seen by a load (what a scene that failed through an
    /// included file points at); cleared by the call.
    std::string TakeLastFailureRoot();
    /// Reads these assets and scene files afresh from disk, with every asset they name (also
    /// afresh). Scene files are built once to check them, then taken apart. When everything
    /// loads, the fresh assets replace the cached ones and true is returned: later loads and
    /// scene builds get the new ones, while the replaced ones stay alive (until the database
    /// goes) for whatever still holds them. Otherwise nothing changes and `error` is the first
    /// failure, naming the file and the JSON path. Between frames only.
    bool Reload(const std::vector<std::string>& paths, std::string& error);

  private:
    struct Entry {
        std::unique_ptr<Asset> asset;
        std::string error;
        std::string root;  ///< the file whose own fault this failure comes from
        bool loading = false;
    };
    std::string root_;
    std::filesystem::path rootPath_;
    uint64_t serial_;
    bool defersPrefabs_ = true;
    std::map<std::string, Entry, std::less<>> entries_;
    std::map<std::string, Json, std::less<>> documents_;
    std::vector<std::string> loadingStack_;
    std::string lastFailureRoot_;
    std::unordered_map<const void*, std::string> pathOf_;
    std::unordered_map<const GameObject*, std::string> templatePaths_;
    std::vector<std::unique_ptr<Asset>> replaced_;
    int64_t prefabObjects_ = 0, imageBytes_ = 0, audioBytes_ = 0;
    std::string projectError_;
};

/// The asset database of the current engine, or null.
AssetDatabase* FindAssets();
/// The asset database of the current engine; throws if there is none.
AssetDatabase& Assets();

}  // namespace eng::content
