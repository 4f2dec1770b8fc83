// LazyPrefab: a prefab named in a content file and loaded the first time it is asked for, so
// that a list of many templates (the levels of the game) loads only the one that is used. The
// file must exist when the naming file is read; what is in it is read and checked on first use
// (or at once, when the database does not defer prefabs, as in a reload).
#pragma once

#include <string>

#include "content/Codec.h"
#include "core/GameObject.h"

namespace eng::content {

class AssetDatabase;
class LazyPrefab;
template <>
struct Codec<LazyPrefab>;

class LazyPrefab {
  public:
    LazyPrefab() = default;
    LazyPrefab(std::string path, AssetDatabase* db) : path_(std::move(path)), db_(db) {}
    /// A template made already (by code, in tests and tools).
    LazyPrefab& operator=(GameObject* root) {
        path_.clear();
        db_ = nullptr;
        failed_ = false;
        error_.clear();
        root_ = root;
        return *this;
    }

    /// The template root (in the engine's template scene), loaded now if it is not yet; null
    /// when none was named, or when the prefab is missing or broken (logged once, with why).
    GameObject* get() const;
    /// The prefab's asset path ("" when none was named).
    const std::string& path() const { return path_; }
    /// Why the prefab could not be loaded (the file, the JSON path and what is wrong); empty
    /// while it has not failed.
    const std::string& error() const { return error_; }
    explicit operator bool() const { return get() != nullptr; }
    /// The template root; throws MissingReference when there is none (see get).
    GameObject& operator*() const;
    GameObject* operator->() const { return &**this; }

  private:
    friend struct Codec<LazyPrefab>;
    std::string path_;
    AssetDatabase* db_ = nullptr;  // the database the naming file was read with (it outlives it)
    mutable Ref<GameObject> root_;
    mutable bool failed_ = false;
    mutable std::string error_;
};

template <>
struct Codec<LazyPrefab> {
    static void Read(const Json& j, LazyPrefab& v, ReadContext& c);
    static Json Write(const LazyPrefab& v, WriteContext& w);
    static bool Equal(const LazyPrefab& a, const LazyPrefab& b) { return a.path() == b.path(); }
    static void Remap(LazyPrefab&, const RemapTable&) {}
};

}  // namespace eng::content
