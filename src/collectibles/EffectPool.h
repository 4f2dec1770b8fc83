// EffectPool: switched-off copies of one effect's template, made while the level loads and
// reused, so that firing the effect in play makes no object and allocates nothing. A copy is in
// use while it is switched on and goes back by being switched off. When every copy is in use,
// another is made (and kept) rather than one cut short, so a pool sized too small still looks
// right; it only allocates then.
#pragma once

#include <vector>

#include "core/Engine.h"

class EffectPool {
  public:
    /// Makes `count` copies of the template under `parent` (nullptr: the scene's root) and
    /// switches them off. Each is switched on once on the way, so its components make room for
    /// what they will need. A pool prepared again keeps the copies it has and makes the rest.
    void Prepare(const eng::GameObject& prefab, eng::Transform* parent, int count);
    /// A copy not in use, switched on under `parent` with the template's local pose, as a fresh
    /// `Instantiate(prefab, parent)` is placed. Null before Prepare.
    eng::GameObject* Take(eng::Transform* parent);
    /// Copies alive, in use or not.
    int size() const;
    /// Copies switched on.
    int inUse() const;
    bool prepared() const { return prefab_.get() != nullptr; }

  private:
    eng::GameObject& Make(eng::Transform* parent);

    eng::Ref<eng::GameObject> prefab_;
    std::vector<eng::Ref<eng::GameObject>> copies_;
};
