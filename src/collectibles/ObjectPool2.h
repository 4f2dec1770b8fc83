// ObjectPool2<T>: the object pool over a component type. Templates and copies are components of
// type T; each copy is a copy of its template's whole object. It works as ObjectPool does, with
// two differences: CreatePool returns the new holder, and GetObject moves the copy to the
// world origin with the identity rotation before switching it on. Each T has its own instance.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <unordered_map>
#include <vector>

#include "collectibles/ObjectPool.h"
#include "collectibles/PoolQueue.h"
#include "core/Engine.h"

template <class T>
class ObjectPool2 : public eng::Component {
  public:
    using OnPoolObjectCreated = std::function<void(T&)>;
    using OnPoolObjectDestroyed = std::function<void(T&)>;

    /// One queue per template component, keyed by its instance id; lengths never change.
    std::unordered_map<int32_t, PoolQueue<eng::Ref<T>>> poolDictionary;
    std::vector<OnPoolObjectCreated> HandlePoolObjectCreated;
    std::vector<OnPoolObjectDestroyed> HandlePoolObjectDestroyed;

    ObjectPool2() = default;
    /// A copy starts with no pools and no handlers.
    ObjectPool2(const ObjectPool2& other) : eng::Component(other) {}

    /// The cached pool of this T; when empty or destroyed, the first active one (cached).
    static ObjectPool2* instance() {
        if (ObjectPool2* cached = _instance.get()) return cached;
        ObjectPool2* found = eng::FindObjectOfType<ObjectPool2>();
        if (found) _instance = found;
        return found;
    }
    static int32_t KeyOf(const eng::Object& object) {
        return static_cast<int32_t>(object.handle().index);
    }

    /// Makes `poolSize` switched-off copies of the template's object. Returns the holder
    /// "<object name> Pool", or nullptr when the template already had a pool.
    eng::GameObject* CreatePool(const T& prefab, int poolSize) {
        const int32_t key = KeyOf(prefab);
        if (poolDictionary.count(key)) return nullptr;
        const eng::GameObject& source = prefab.gameObject();
        CheckPoolSize(source.name(), poolSize);
        eng::GameObject& holder = eng::CreateGameObject(source.name() + " Pool");
        holder.transform().SetParent(&this->transform(), true);
        PoolQueue<eng::Ref<T>>& queue = poolDictionary[key];
        queue.Reserve(static_cast<size_t>(std::max(poolSize, 0)));
        const size_t slot = SlotOf(prefab);
        for (int i = 0; i < poolSize; ++i) {
            eng::GameObject& copyObject = eng::Instantiate(source);
            copyObject.SetActive(false);
            T& copy = Counterpart(copyObject, slot);
            queue.Enqueue(&copy);
            copy.transform().SetParent(&holder.transform(), true);
            const size_t handlers = HandlePoolObjectCreated.size();
            for (size_t h = 0; h < handlers; ++h)
                eng::Guarded(this, "HandlePoolObjectCreated",
                             [&] { HandlePoolObjectCreated[h](copy); });
        }
        return &holder;
    }

    /// The next copy in turn, at the world origin with identity rotation, switched on; nullptr
    /// for a template without a pool (or with an empty one). Allocates nothing.
    T* GetObject(const T& prefab) {
        auto it = poolDictionary.find(KeyOf(prefab));
        if (it == poolDictionary.end() || it->second.Empty()) return nullptr;
        PoolQueue<eng::Ref<T>>& queue = it->second;
        eng::Ref<T> next = queue.Dequeue();
        queue.Enqueue(next);
        T* copy = next.get();
        if (!copy) return nullptr;
        copy->transform().SetPositionAndRotation(eng::Vec3(0.0f), eng::Quat(1, 0, 0, 0));
        copy->gameObject().SetActive(true);
        return copy;
    }

    /// Switches off the object of every copy that is on; the hand-out order is kept.
    void DestroyAll(const T& prefab) {
        auto it = poolDictionary.find(KeyOf(prefab));
        if (it == poolDictionary.end()) return;
        PoolQueue<eng::Ref<T>>& queue = it->second;
        const size_t count = queue.Count();
        for (size_t i = 0; i < count; ++i) {
            eng::Ref<T> entry = queue.Dequeue();
            T* copy = entry.get();
            if (copy && copy->gameObject().activeSelf()) {
                copy->gameObject().SetActive(false);
                const size_t handlers = HandlePoolObjectDestroyed.size();
                for (size_t h = 0; h < handlers; ++h)
                    eng::Guarded(this, "HandlePoolObjectDestroyed",
                                 [&] { HandlePoolObjectDestroyed[h](*copy); });
            }
            queue.Enqueue(entry);
        }
    }

  private:
    /// Where the template sits among its object's components (copies keep the order).
    static size_t SlotOf(const T& prefab) {
        const auto& list = prefab.gameObject().components();
        for (size_t i = 0; i < list.size(); ++i)
            if (list[i].get() == &prefab) return i;
        return 0;
    }
    static T& Counterpart(eng::GameObject& copy, size_t slot) {
        const auto& list = copy.components();
        if (slot < list.size())
            if (T* t = dynamic_cast<T*>(list[slot].get())) return *t;
        T* t = copy.GetComponent<T>();
        if (!t)
            throw eng::MissingReference("copy of the pool template has no " + eng::TypeNameOf<T>());
        return *t;
    }

    static inline eng::Ref<ObjectPool2> _instance;
};
