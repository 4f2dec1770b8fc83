/*
 * Loads assets by path and caches the outcome, failures included. A load normalizes the path,
 * picks the registered kind that fits it best, reads the file and runs the kind's loader, which
 * may come back here for files it refers to; a stack of paths in progress catches cycles and
 * prefabs nested too deep. A failure keeps its message and the file at its root, and is repeated
 * from the cache until ForgetFailures. Reload builds replacements in a separate database and takes
 * them over once everything named has loaded. Kinds are shared by all databases and must be
 * registered before a load needs them.
 */
#include "content/AssetDatabase.h"

#include <fmt/format.h>

#include <algorithm>

#include "content/AssetPath.h"
#include "content/Content.h"
#include "content/ContentError.h"
#include "content/ReadContext.h"
#include "core/Files.h"

namespace eng::content {

namespace {
// Held by pointer so that the addresses FindAssetKind and AssetKinds hand out survive growth of
// the vector.
std::vector<std::unique_ptr<AssetKind>>& kinds() {
    static std::vector<std::unique_ptr<AssetKind>> k;
    return k;
}
bool EndsWith(std::string_view s, std::string_view suffix) {
    return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}
uint64_t NextSerial() {
    static uint64_t serials = 0;
    return ++serials;
}
}  // namespace

// LoadOrThrow records a failure when it catches a ContentError, so whatever else a loader throws
// is converted here first.
std::unique_ptr<Asset> RunLoader(const AssetKind& kind, AssetLoad& load) {
    std::unique_ptr<Asset> asset;
    try {
        asset = kind.load(load);
    } catch (const ContentError&) {
        throw;
    } catch (...) {
        throw ForeignAsContentError(load.read.file(), load.read.unwoundAt());
    }
    if (!asset) load.read.Fail("the loader made nothing");
    return asset;
}

// Registering a name again overwrites the kind in place, so pointers already handed out stay valid
// and see the new loader.
void RegisterAssetKind(AssetKind kind) {
    for (auto& k : kinds())
        if (k->name == kind.name) {
            *k = std::move(kind);
            return;
        }
    kinds().push_back(std::make_unique<AssetKind>(std::move(kind)));
}

// The longest folder and suffix together win: a kind with folder "levels/" and suffix ".json"
// scores 7 + 5 + 1 = 13, one with just the suffix 6. The extra 1 lets a kind with neither beat the
// starting score of 0. On a tie the kind registered first stays.
const AssetKind* FindAssetKind(std::string_view path) {
    const AssetKind* best = nullptr;
    size_t bestScore = 0;
    for (auto& k : kinds()) {
        if (path.substr(0, k->folder.size()) != k->folder || !EndsWith(path, k->suffix)) continue;
        size_t score = k->folder.size() + k->suffix.size() + 1;
        if (score > bestScore) {
            bestScore = score;
            best = k.get();
        }
    }
    return best;
}

std::vector<const AssetKind*> AssetKinds() {
    std::vector<const AssetKind*> out;
    for (auto& k : kinds()) out.push_back(k.get());
    return out;
}

AssetDatabase::AssetDatabase(std::string root) : root_(std::move(root)) {
    serial_ = NextSerial();
    while (root_.size() > 1 && root_.back() == '/') root_.pop_back();
    rootPath_ = root_;
}

AssetDatabase::~AssetDatabase() = default;

std::string AssetDatabase::DisplayName(std::string_view path) const {
    return root_ + "/" + std::string(path);
}

std::filesystem::path AssetDatabase::FileOf(std::string_view path) const {
    return ConfinePath(rootPath_, path);
}

bool AssetDatabase::Exists(std::string_view path) const {
    try {
        std::error_code ec;
        return std::filesystem::is_regular_file(FileOf(path), ec);
    } catch (const ContentError&) {
        return false;
    }
}

std::string AssetDatabase::ReadText(std::string_view path) const {
    return ReadBytes(path, files::kContentCap);
}

std::string AssetDatabase::ReadBytes(std::string_view path, size_t cap) const {
    const std::filesystem::path file = FileOf(path);
    std::string bytes, why;
    switch (files::ReadFile(file.string(), cap, bytes, &why)) {
        case files::ReadStatus::Ok:
            return bytes;
        case files::ReadStatus::Missing:
            throw ContentError(fmt::format("no asset '{}'", path));
        case files::ReadStatus::Refused:
            break;
    }
    throw ContentError(fmt::format("asset '{}' refused: {}", path, why));
}

// Document then returns this value without reading the file. An asset already loaded is not
// changed by it, and LoadOrThrow still requires a file to exist at the path.
void AssetDatabase::UseDocument(std::string_view path, Json doc) {
    documents_[NormalizeAssetPath(path)] = std::move(doc);
}

const Json& AssetDatabase::Document(std::string_view path) {
    std::string norm = NormalizeAssetPath(path);
    auto it = documents_.find(norm);
    if (it != documents_.end()) return it->second;
    Json doc = ParseJson(ReadText(norm), DisplayName(norm));
    return documents_.emplace(norm, std::move(doc)).first->second;
}

const Asset* AssetDatabase::Load(std::string_view path, std::string* error) {
    try {
        return LoadOrThrow(path);
    } catch (const ContentError& e) {
        if (error) *error = e.what();
        return nullptr;
    }
}

const Asset* AssetDatabase::LoadOrThrow(std::string_view path) {
    std::string norm = NormalizeAssetPath(path);
    auto it = entries_.find(norm);
    if (it != entries_.end()) {
        Entry& e = it->second;
        // Still loading means the file was reached again through its own references. The chain
        // starts at its place on the stack: with x, a and b loading, a request for a reports a ->
        // b -> a and leaves x out.
        if (e.loading) {
            std::string chain;
            auto at = std::find(loadingStack_.begin(), loadingStack_.end(), norm);
            for (; at != loadingStack_.end(); ++at) chain += *at + " -> ";
            throw ContentError(fmt::format("prefab cycle: {}{}", chain, norm));
        }
        if (e.asset) return e.asset.get();
        // A remembered failure is thrown again without touching the disk. Its root is put back so
        // that a file including this one records the same culprit.
        lastFailureRoot_ = e.root;
        throw ContentError(e.error);
    }
    // This reference is held while the loader runs and may add entries for other files, so
    // entries_ must be a container whose references survive insertion.
    Entry& entry = entries_[norm];
    // Failures of files this one includes set the root while it loads.
    const std::string outerRoot = std::move(lastFailureRoot_);
    lastFailureRoot_.clear();
    const AssetKind* kind = FindAssetKind(norm);
    bool exists = false;  // a missing file is its includer's fault, not a broken file
    try {
        if (!kind) throw ContentError(fmt::format("no asset kind loads '{}'", norm));
        std::filesystem::path file = FileOf(norm);
        std::error_code ec;
        // Anything there but a regular file is refused by the read, which says what it is.
        if (!std::filesystem::exists(file, ec))
            throw ContentError(fmt::format("no asset '{}'", norm));
        exists = true;
        if (kind->name == "Prefab") {
            // Refused before it is read: a chain of prefabs each holding the next would
            // otherwise recurse as deep as the chain is long.
            const int limit = Engine::Current().budgets().prefabDepth;
            // Counts the prefabs already loading, without this one: with a limit of 8, the eighth
            // in a chain sees 7 and loads, the ninth sees 8 and is refused.
            int nested = 0;
            for (const std::string& loading : loadingStack_)
                if (const AssetKind* k = FindAssetKind(loading); k && k->name == "Prefab") ++nested;
            if (nested >= limit) {
                // The outermost and the innermost files say where the chain runs.
                const size_t n = loadingStack_.size();
                std::string chain = loadingStack_.front() + " -> ";
                if (n > 2) chain += fmt::format("({} more) -> ", n - 2);
                if (n > 1) chain += loadingStack_.back() + " -> ";
                throw ContentError(fmt::format("prefabs nest more than {} deep ({}{}); {}", limit,
                                               chain, norm, BudgetLimit("prefabDepth", limit)));
            }
        }
        entry.loading = true;
        loadingStack_.push_back(norm);
        // Undoes the two steps above on return and on throw alike. It runs before the catch block,
        // so the entry is no longer marked as loading when its error is recorded. The checks
        // further up throw before anything is pushed and need no undoing.
        struct Unwind {
            AssetDatabase& db;
            Entry& entry;
            ~Unwind() {
                entry.loading = false;
                db.loadingStack_.pop_back();
            }
        } unwind{*this, entry};
        const Json* doc = kind->json ? &Document(norm) : nullptr;
        ReadContext read(DisplayName(norm), this);
        AssetLoad load{*this, norm, file, doc, read};
        std::unique_ptr<Asset> asset = RunLoader(*kind, load);
        asset->path_ = norm;
        asset->kind_ = kind->name;
        // Both addresses are entered because fields point at a ValueAsset's value, which lies at a
        // different address from the asset itself.
        pathOf_[asset.get()] = norm;
        pathOf_[asset->target()] = norm;
        if (auto* prefab = dynamic_cast<PrefabAsset*>(asset.get())) {
            if (GameObject* root = prefab->root.get()) templatePaths_[root] = norm;
            prefabObjects_ += prefab->counts.objects;
        }
        entry.asset = std::move(asset);
        // A nested failure that the loader tolerated must not leave its root behind after a
        // success.
        lastFailureRoot_ = outerRoot;
        return entry.asset.get();
    } catch (const ContentError& e) {
        // A nested cycle leaves this entry to the outermost load, which records it.
        entry.error = e.what();
        // The innermost broken file claims the root and the files above it keep it. If a level
        // holds a prefab that names a missing file, the missing one leaves the root empty, the
        // prefab claims it, and the level records the prefab.
        if (lastFailureRoot_.empty() && exists) lastFailureRoot_ = norm;
        entry.root = lastFailureRoot_;
        throw;
    }
}

namespace {
std::string Mebibytes(int64_t bytes) {
    return fmt::format("{:.1f} MiB", static_cast<double>(bytes) / (1024.0 * 1024.0));
}

void Charge(int64_t& total, int64_t bytes, int64_t limit, const char* budget, const char* kind,
            ReadContext& read, std::string_view what) {
    // Subtracting keeps the test clear of an overflowing sum. Landing exactly on the limit is
    // allowed: with 90 of 100 used, 10 more fit and 11 do not.
    if (bytes > limit - total)
        read.Fail(fmt::format(
            "{} decodes to {}, which would bring the {} loaded to {}; they may "
            "hold at most {} (budget {})",
            what, Mebibytes(bytes), kind, Mebibytes(total + bytes), Mebibytes(limit), budget));
    total += bytes;
}
}  // namespace

void AssetDatabase::ChargeImage(int64_t bytes, ReadContext& read, std::string_view what) {
    Charge(imageBytes_, bytes, Engine::Current().budgets().imageBytes, "imageBytes", "images", read,
           what);
}

void AssetDatabase::ChargeAudio(int64_t bytes, ReadContext& read, std::string_view what) {
    Charge(audioBytes_, bytes, Engine::Current().budgets().audioBytes, "audioBytes", "sounds", read,
           what);
}

const std::string* AssetDatabase::TemplatePath(const GameObject& root) const {
    auto it = templatePaths_.find(&root);
    return it == templatePaths_.end() ? nullptr : &it->second;
}

const std::string* AssetDatabase::PathOf(const void* assetOrValue) const {
    auto it = pathOf_.find(assetOrValue);
    return it == pathOf_.end() ? nullptr : &it->second;
}

std::vector<std::string> AssetDatabase::Files(std::string_view folder,
                                              std::string_view suffix) const {
    namespace fs = std::filesystem;
    std::vector<std::string> out;
    std::error_code ec;
    fs::path base = rootPath_ / std::string(folder);
    if (!fs::is_directory(base, ec)) return out;
    // The error-code forms make a directory that cannot be read end the walk with what was found
    // so far instead of throwing.
    for (auto it = fs::recursive_directory_iterator(base, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        if (!it->is_regular_file(ec)) continue;
        std::string rel = fs::relative(it->path(), rootPath_, ec).generic_string();
        if (EndsWith(rel, suffix)) out.push_back(rel);
    }
    // Directory iteration has no specified order; sorting makes the result repeatable.
    std::sort(out.begin(), out.end());
    return out;
}

std::vector<GameObject*> AssetDatabase::TemplateRoots() const {
    std::vector<GameObject*> out;
    for (auto& [path, entry] : entries_)
        if (auto* prefab = dynamic_cast<const PrefabAsset*>(entry.asset.get()))
            if (GameObject* root = prefab->root.get()) out.push_back(root);
    return out;
}

// Entries still loading are kept because LoadOrThrow holds references to them. The documents go
// too, including those given to UseDocument, so references that Document returned are dead after
// this call.
void AssetDatabase::ForgetFailures() {
    documents_.clear();
    for (auto it = entries_.begin(); it != entries_.end();) {
        if (!it->second.asset && !it->second.loading) {
            it = entries_.erase(it);
        } else {
            ++it;
        }
    }
}

// Empty when the path is malformed, was not asked for or has loaded. A missing file records no
// root, so it is named itself.
std::string AssetDatabase::FailureRoot(std::string_view path) const {
    std::string norm;
    try {
        norm = NormalizeAssetPath(path);
    } catch (const ContentError&) {
        return {};
    }
    auto it = entries_.find(norm);
    if (it == entries_.end() || it->second.asset) return {};
    return it->second.root.empty() ? norm : it->second.root;
}

std::string AssetDatabase::TakeLastFailureRoot() {
    std::string root = std::move(lastFailureRoot_);
    lastFailureRoot_.clear();
    return root;
}

namespace {
bool IsScene(std::string_view path) { return EndsWith(path, ".scene.json"); }
}  // namespace

// All or nothing: the first failure leaves the entries here as they were. Files the named ones
// refer to are read anew as well, because fresh starts with an empty cache.
bool AssetDatabase::Reload(const std::vector<std::string>& paths, std::string& error) {
    Engine& e = Engine::Current();
    AssetDatabase fresh(root_);
    // Everything named is read now, so that a broken file is found before anything changes
    // (and nothing read keeps pointing at this short-lived database).
    fresh.SetDefersPrefabs(false);
    bool ok = true;
    for (const std::string& path : paths) {
        try {
            if (IsScene(path)) {
                // Built into the template scene, where nothing is created or updated, as the
                // content check does: every reference is resolved, nothing runs.
                for (GameObject* go : BuildSceneFile(fresh, NormalizeAssetPath(path), &e.templateScene()))
                    if (go) e.DestroyImmediate(*go);
            } else {
                fresh.LoadOrThrow(path);
            }
        } catch (const ContentError& ex) {
            error = ex.what();
            ok = false;
            break;
        }
    }
    if (!ok) {
        for (GameObject* root : fresh.TemplateRoots()) e.DestroyImmediate(*root);
        return false;
    }
    for (auto& [path, entry] : fresh.entries_) {
        // A nested file may have failed without failing the reload; skipping it keeps a working
        // asset from being replaced by an error.
        if (!entry.asset) continue;
        auto it = entries_.find(path);
        // The old asset is parked, not destroyed, because fields may still hold raw pointers to
        // it. Its addresses stay in pathOf_, so PathOf can still name it.
        if (it != entries_.end() && it->second.asset) replaced_.push_back(std::move(it->second.asset));
        entries_[path] = std::move(entry);
    }
    for (auto& [path, doc] : fresh.documents_) documents_[path] = std::move(doc);
    for (auto& [ptr, path] : fresh.pathOf_) pathOf_[ptr] = path;
    for (auto& [root, path] : fresh.templatePaths_) templatePaths_[root] = path;
    // Caches that tell databases apart by their serial start over.
    serial_ = NextSerial();
    return true;
}

// Gives null when there is no current engine, for callers that can do without assets; Assets
// throws instead.
AssetDatabase* FindAssets() {
    Engine* e = Engine::TryCurrent();
    return e ? e->Get<AssetDatabase>() : nullptr;
}

AssetDatabase& Assets() {
    AssetDatabase* db = FindAssets();
    if (!db) throw std::runtime_error("no asset database: call content::Install first");
    return *db;
}

}  // namespace eng::content
