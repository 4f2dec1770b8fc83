// ResourceCache: loads an asset by path at most once for the life of the application. A path
// that found nothing keeps returning nothing without a new attempt; a path asked for as another
// type than the one it first gave fails with InvalidCast.
//
// The application's life is the engine's: a cache filled under one engine starts over under the
// next (tests make a fresh engine each), so it never hands out an asset of a dead engine.
#pragma once

#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <typeinfo>

#include "content/Asset.h"
#include "core/GameObject.h"
#include "core/TypeName.h"

namespace eng {

class InvalidCast : public std::runtime_error {
  public:
    explicit InvalidCast(const std::string& what) : std::runtime_error(what) {}
};

class ResourceCache {
  public:
    /// The asset at path (relative to the asset root) as a T, or null. T is an asset type, or
    /// GameObject for a prefab's template root. Throws InvalidCast (see above).
    template <class T>
    static const T* Load(const std::string& path) {
        auto& cache = resourceCache();
        auto it = cache.find(path);
        if (it == cache.end()) it = cache.emplace(path, loader()(path, Wants<T>)).first;
        const content::Asset* a = it->second;
        if (!a) return nullptr;
        const T* t = As<T>(a);
        if (!t)
            throw InvalidCast("'" + path + "' holds a " + a->kind() + ", not a " + TypeNameOf<T>());
        return t;
    }

    /// Asks the engine's asset database for an asset of the wanted type (null when missing or
    /// of another type).
    using Loader = std::function<const content::Asset*(const std::string& path,
                                                       bool (*wants)(const content::Asset&))>;
    /// Replaces the loader (tests count its calls); null restores the asset database.
    static void SetLoader(Loader loader);
    static size_t size() { return resourceCache().size(); }

  private:
    template <class T>
    static const T* As(const content::Asset* a) {
        if constexpr (std::is_same_v<T, GameObject>) {
            auto* p = dynamic_cast<const content::PrefabAsset*>(a);
            return p ? p->root.get() : nullptr;
        } else {
            return dynamic_cast<const T*>(a);
        }
    }
    template <class T>
    static bool Wants(const content::Asset& a) {
        return As<T>(&a) != nullptr;
    }
    static std::map<std::string, const content::Asset*>& resourceCache();
    static Loader& loader();
};

}  // namespace eng
