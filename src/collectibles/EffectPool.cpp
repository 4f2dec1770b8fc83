#include "collectibles/EffectPool.h"

#include <algorithm>

void EffectPool::Prepare(const eng::GameObject& prefab, eng::Transform* parent, int count) {
    if (prefab_.get() != &prefab) {
        prefab_ = const_cast<eng::GameObject*>(&prefab);
        copies_.clear();
    }
    // Room for twice the copies asked for: a pool that has to grow in play grows by copies,
    // not by its list too.
    copies_.reserve(static_cast<size_t>(std::max(count, 1)) * 2);
    int alive = 0;
    for (const eng::Ref<eng::GameObject>& c : copies_)
        if (c.get()) ++alive;
    for (; alive < count; ++alive) Make(parent).SetActive(false);
}

eng::GameObject& EffectPool::Make(eng::Transform* parent) {
    eng::GameObject& copy = eng::Instantiate(*prefab_.get(), parent);
    // The place of a copy destroyed with its parent is taken first.
    for (eng::Ref<eng::GameObject>& c : copies_)
        if (!c.get()) {
            c = &copy;
            return copy;
        }
    copies_.emplace_back(&copy);
    return copy;
}

int EffectPool::inUse() const {
    int n = 0;
    for (const eng::Ref<eng::GameObject>& c : copies_)
        if (const eng::GameObject* go = c.get(); go && go->activeSelf()) ++n;
    return n;
}

eng::GameObject* EffectPool::Take(eng::Transform* parent) {
    const eng::GameObject* prefab = prefab_.get();
    if (!prefab) return nullptr;
    eng::GameObject* copy = nullptr;
    for (eng::Ref<eng::GameObject>& c : copies_) {
        eng::GameObject* go = c.get();
        if (go && !go->activeSelf()) {
            copy = go;
            break;
        }
    }
    // All in use (or some destroyed with their parent): one more, made where it is wanted.
    if (!copy) return &Make(parent);
    eng::Transform& t = copy->transform();
    t.SetParent(parent, false);
    const eng::Transform& from = prefab->transform();
    t.SetLocalPosition(from.localPosition());
    t.SetLocalRotation(from.localRotation());
    t.SetLocalScale(from.localScale());
    copy->SetActive(true);
    return copy;
}

int EffectPool::size() const {
    int n = 0;
    for (const eng::Ref<eng::GameObject>& c : copies_)
        if (c.get()) ++n;
    return n;
}
