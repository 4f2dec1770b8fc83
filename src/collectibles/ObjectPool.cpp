/*
 * Keeps one round-robin queue of copies per template, keyed by the template's id. CreatePool fills
 * a queue once; GetObject and DestroyAll then find it by the same key, take entries from the front
 * and put them back at the rear, so its length holds. Use is recorded only in a copy's active
 * flag, which is why switching a copy off is all it takes to return it.
 */
#include "collectibles/ObjectPool.h"

#include <fmt/format.h>

void CheckPoolSize(const std::string& name, int poolSize) {
    // A size can come from a file: refused before anything is made (or room reserved for it).
    const int64_t most = eng::Engine::Current().budgets().objectsPerScene;
    if (poolSize > most)
        throw eng::BudgetExceeded(fmt::format("a pool of {} copies of '{}' would hold more objects "
                                              "than a scene may; {}",
                                              eng::Thousands(poolSize), name,
                                              eng::BudgetLimit("objectsPerScene", most)));
}

ObjectPool* ObjectPool::instance() {
    if (ObjectPool* cached = _instance.get()) return cached;
    ObjectPool* found = eng::FindObjectOfType<ObjectPool>();
    if (found) _instance = found;
    return found;
}

int32_t ObjectPool::KeyOf(const eng::Object& object) {
    return static_cast<int32_t>(object.handle().index);
}

void ObjectPool::CreatePool(const eng::GameObject& prefab, int poolSize) {
    const int32_t key = KeyOf(prefab);
    if (poolDictionary.count(key)) return;
    // Checked before the holder and the queue exist, so after a refused size a later call with a
    // smaller one is not turned away as already pooled.
    CheckPoolSize(prefab.name(), poolSize);

    eng::GameObject& holder = eng::CreateGameObject(prefab.name() + " Pool");
    holder.transform().SetParent(&transform(), true);
    PoolQueue<eng::Ref<eng::GameObject>>& queue = poolDictionary[key];
    // A size of 0 or less still leaves an empty queue: the template counts as pooled, and
    // GetObject returns nullptr for it.
    queue.Reserve(static_cast<size_t>(std::max(poolSize, 0)));

    for (int i = 0; i < poolSize; ++i) {
        eng::GameObject& copy = eng::Instantiate(prefab);
        copy.SetActive(false);
        queue.Enqueue(&copy);
        copy.transform().SetParent(&holder.transform(), true);
        // Handlers added by a handler wait for the next copy.
        const size_t handlers = HandlePoolObjectCreated.size();
        for (size_t h = 0; h < handlers; ++h)
            eng::Guarded(this, "HandlePoolObjectCreated",
                         [&] { HandlePoolObjectCreated[h](copy); });
    }
}

eng::GameObject* ObjectPool::GetObject(const eng::GameObject& prefab) {
    auto it = poolDictionary.find(KeyOf(prefab));
    if (it == poolDictionary.end() || it->second.Empty()) return nullptr;
    PoolQueue<eng::Ref<eng::GameObject>>& queue = it->second;
    // With copies A, B and C, four calls give A, B, C, A, the fourth even if A is still on. A
    // destroyed copy keeps its turn, which returns nullptr.
    eng::Ref<eng::GameObject> next = queue.Dequeue();
    queue.Enqueue(next);
    eng::GameObject* copy = next.get();
    if (copy) copy->SetActive(true);
    return copy;
}

void ObjectPool::DestroyAll(const eng::GameObject& prefab) {
    auto it = poolDictionary.find(KeyOf(prefab));
    if (it == poolDictionary.end()) return;
    // Map nodes stay put when a handler makes another pool, so the reference stays valid.
    PoolQueue<eng::Ref<eng::GameObject>>& queue = it->second;
    // Exactly one full turn: A, B, C ends as A, B, C again, destroyed entries included.
    const size_t count = queue.Count();
    for (size_t i = 0; i < count; ++i) {
        eng::Ref<eng::GameObject> entry = queue.Dequeue();
        eng::GameObject* copy = entry.get();
        if (copy && copy->activeSelf()) {
            copy->SetActive(false);
            const size_t handlers = HandlePoolObjectDestroyed.size();
            for (size_t h = 0; h < handlers; ++h)
                eng::Guarded(this, "HandlePoolObjectDestroyed",
                             [&] { HandlePoolObjectDestroyed[h](*copy); });
        }
        queue.Enqueue(entry);
    }
}
