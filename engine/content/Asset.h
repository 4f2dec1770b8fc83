// Assets: what the asset database loads from a path under the asset root and owns until the
// engine goes away. Fields point at assets with `const T*` (valid for the engine's life).
#pragma once

#include <string>

#include "content/ContentCounts.h"
#include "core/Handle.h"

namespace eng {
class GameObject;
}

namespace eng::content {

class Asset {
  public:
    virtual ~Asset() = default;
    /// The path relative to the asset root it was loaded from ("levels/level01.json").
    const std::string& path() const { return path_; }
    /// The name of its asset kind ("Prefab", "LevelData", ...).
    const std::string& kind() const { return kind_; }
    /// What fields point at: the asset itself, or a ValueAsset's value.
    virtual const void* target() const { return this; }

  private:
    friend class AssetDatabase;
    std::string path_, kind_;
};

/// A prefab: its root object lives in the engine's template scene (never live).
class PrefabAsset : public Asset {
  public:
    Ref<GameObject> root;
    /// What the template holds, nested copies included (what each copy of it costs).
    ContentCounts counts;
};

/// An asset that is a plain reflected value (a material, a clip); fields name it as `const T*`.
template <class T>
class ValueAsset : public Asset {
  public:
    T value{};
    const void* target() const override { return &value; }
};

/// A reference to an asset of any kind (where the kind is not the field's business).
struct AssetRef {
    const Asset* asset = nullptr;
    explicit operator bool() const { return asset != nullptr; }
    template <class T>
    const T* as() const {
        return dynamic_cast<const T*>(asset);
    }
    bool operator==(const AssetRef&) const = default;
};

}  // namespace eng::content
