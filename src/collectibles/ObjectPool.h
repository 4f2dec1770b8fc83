// ObjectPool: ready-made, inactive copies of template objects, handed out in turn. Effects that
// appear often (the coin pick-up burst) come from here instead of being created and destroyed.
// One pool component in the scene serves the whole game; it is reached through instance().
//
// Each template gets a holder object "<template name> Pool" under the pool's object, and every
// copy lives under its holder. A copy goes back to the pool by being switched off.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "collectibles/PoolQueue.h"
#include "core/Engine.h"

/// Throws eng::BudgetExceeded when a pool of `poolSize` copies could not fit a scene's objects
/// budget (sizes may come from files).
void CheckPoolSize(const std::string& name, int poolSize);

class ObjectPool : public eng::Component {
  public:
    using OnPoolObjectCreated = std::function<void(eng::GameObject&)>;
    using OnPoolObjectDestroyed = std::function<void(eng::GameObject&)>;

    /// One queue per template, keyed by the template's instance id (see KeyOf). A queue holds
    /// every copy made for its template, on or off; its length never changes.
    std::unordered_map<int32_t, PoolQueue<eng::Ref<eng::GameObject>>> poolDictionary;
    /// Called, in the order added, for each copy CreatePool makes.
    std::vector<OnPoolObjectCreated> HandlePoolObjectCreated;
    /// Called, in the order added, for each copy DestroyAll switches off.
    std::vector<OnPoolObjectDestroyed> HandlePoolObjectDestroyed;

    ObjectPool() = default;
    /// A copy of a pool component starts with no pools and no handlers.
    ObjectPool(const ObjectPool& other) : eng::Component(other) {}

    /// The cached pool; when the cache is empty or its pool destroyed, the first active one in
    /// the loaded scenes (cached). nullptr when there is none.
    static ObjectPool* instance();
    /// The engine's per-object integer id: unique among the objects alive at one time.
    static int32_t KeyOf(const eng::Object& object);

    /// Makes `poolSize` switched-off copies of the template, at its stored placement. Does
    /// nothing when the template already has a pool (its size stays as it was).
    void CreatePool(const eng::GameObject& prefab, int poolSize);
    /// Switches on the next copy in turn and returns it where it was last left; the copy is
    /// handed out whether or not it is still in use. nullptr for a template without a pool
    /// (or with an empty one). Allocates nothing.
    eng::GameObject* GetObject(const eng::GameObject& prefab);
    /// Switches off every copy of the template that is on (nothing is destroyed); the order in
    /// which copies are handed out is kept.
    void DestroyAll(const eng::GameObject& prefab);

  private:
    static inline eng::Ref<ObjectPool> _instance;
};
