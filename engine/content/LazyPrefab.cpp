// LazyPrefab: the path read now, the template loaded on first use.
#include "content/LazyPrefab.h"

#include <fmt/format.h>

#include "content/Asset.h"
#include "content/AssetDatabase.h"
#include "content/ContentError.h"
#include "core/Log.h"

namespace eng::content {

// Returns the remembered template while it is alive; if it has gone, the path is loaded again.
// Without a path or a database the answer is null, with nothing logged.
GameObject* LazyPrefab::get() const {
    if (GameObject* root = root_.get()) return root;
    if (path_.empty() || !db_ || failed_) return nullptr;
    std::string error;
    const Asset* a = db_->Load(path_, &error);
    const auto* prefab = dynamic_cast<const PrefabAsset*>(a);
    if (!prefab || !prefab->root) {
        // Remembered so that later calls return null at once, without another load or log line.
        failed_ = true;
        // Three cases: an asset of another kind, a load that gave its own error, and a load
        // without an error whose prefab or root is not there.
        error_ = a && !prefab
                     ? fmt::format("asset '{}' is a {}, expected a prefab", path_, a->kind())
                 : error.empty() ? fmt::format("prefab '{}' is gone", path_)
                                 : error;
        log::Error(error_);
        return nullptr;
    }
    root_ = prefab->root.get();
    return root_.get();
}

GameObject& LazyPrefab::operator*() const {
    GameObject* root = get();
    if (!root) throw MissingReference(path_.empty() ? "no prefab" : "no prefab '" + path_ + "'");
    return *root;
}

void Codec<LazyPrefab>::Read(const Json& j, LazyPrefab& v, ReadContext& c) {
    if (j.is_null()) {
        v = LazyPrefab();
        return;
    }
    if (!j.is_string()) detail::Expected(c, "a prefab path or null", j);
    const std::string& path = j.get_ref<const std::string&>();
    if (!detail::LooksLikeAssetPath(path))
        c.Fail(fmt::format("'{}' is not an asset path; a data asset cannot name scene objects", path));
    AssetDatabase* db = c.assets();
    if (!db) c.Fail("no asset database to find '" + path + "'");
    bool exists = false;
    std::string problem;
    try {
        exists = db->Exists(path);
    } catch (const ContentError& e) {
        problem = e.what();
    }
    // Raised outside the try block, so c.Fail can report the database's problem at this place in
    // the file being read.
    if (!problem.empty()) c.Fail(problem);
    if (!exists) c.Fail(fmt::format("no asset '{}'", path));
    // A database that does not defer prefabs loads the template now, so a broken prefab fails the
    // file that names it.
    if (!db->defersPrefabs()) {
        v = &detail::TemplateRootAt(path, c);
        // Set after the assignment, which replaces the whole value; Write needs the path and would
        // otherwise give null.
        v.path_ = path;
        return;
    }
    v = LazyPrefab(path, db);
}

Json Codec<LazyPrefab>::Write(const LazyPrefab& v, WriteContext&) {
    if (v.path().empty()) return nullptr;
    return v.path();
}

}  // namespace eng::content
