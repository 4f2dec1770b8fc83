// Object lifetime: making objects, destroying them (at the end of the frame, after a delay, or
// at once), copying a tree (Instantiate) and moving one to another scene; and keeping the
// frame's lists compact as components leave them.
#include "core/Engine.h"

#include <algorithm>
#include <memory>
#include <unordered_map>
#include <vector>

#include "core/EngineInternal.h"
#include "core/Log.h"

namespace eng {

using detail::kTimeEpsilon;

// Picks the transform the new object starts with: the given type's own one if that type has a
// create function, otherwise a plain Transform. A null type therefore means the plain one. The
// object starts with its own active flag on.
GameObject& Engine::CreateObject(std::string name, Transform* parent,
                                 const ComponentType* transformType) {
    std::unique_ptr<Component> t;
    const ComponentType* type = transformType;
    if (type && type->create) {
        t = type->create();
    } else {
        type = &ComponentTypeOf<Transform>();
        t = std::make_unique<Transform>();
    }
    return CreateObjectWith(std::move(name), parent, std::move(t), *type, true);
}

GameObject& Engine::CreateObjectWith(std::string name, Transform* parent,
                                     std::unique_ptr<Component> transform,
                                     const ComponentType& transformType, bool activeSelf) {
    // A parent decides the scene. Without one, a scene under construction takes precedence over
    // the active scene.
    Scene* scene =
        parent ? parent->gameObject().scene_ : (buildScene_ ? buildScene_ : active_.get());
    ++time_.objectsMade;
    std::unique_ptr<GameObject> owned(new GameObject(std::move(name), scene));
    GameObject& go = *owned;
    // Read before the push, so it equals the slot the object is about to take. TakeFromScene
    // relies on this index to find the object without a search.
    go.sceneIndex_ = scene->objects_.size();
    scene->objects_.push_back(std::move(owned));
    go.activeSelf_ = activeSelf;
    // An object switched on under an inactive parent still starts inactive in the hierarchy.
    go.activeInHierarchy_ = activeSelf && (!parent || parent->gameObject().activeInHierarchy_);
    Transform* tr = static_cast<Transform*>(transform.get());
    // The scene, active state and parent links are settled before Attach, because
    // OnComponentAttached reads the scene and activeInHierarchy_ to decide whether the component
    // is created now.
    tr->parent_ = parent;
    if (parent) {
        parent->children_.push_back(tr);
    } else {
        scene->roots_.push_back(tr);
    }
    go.Attach(std::move(transform), transformType);
    return go;
}

// Only queues the object; FlushDestroys does the work. A zero or negative delay puts it in the
// next flush, a positive one stores the game time at which it falls due.
void Engine::Destroy(GameObject& obj, float delay) {
    if (delay > 0.0f) {
        timedDestroys_.push_back({Ref<GameObject>(&obj), time_.time + delay});
    } else {
        pendingDestroys_.push_back(Ref<GameObject>(&obj));
    }
}

void Engine::Destroy(Component& c) {
    if (&c == c.gameObject_->transform_) {
        log::Error(fmt::format("A Transform cannot be destroyed alone ('{}'); destroy the object",
                               c.gameObject_->Path()));
        return;
    }
    pendingComponentDestroys_.push_back(Ref<Component>(&c));
}

// Skips the queue, so the object's hooks run inside this call and references to it must not be
// used afterwards.
void Engine::DestroyImmediate(GameObject& obj) {
    DestroyNow(obj);
}

void Engine::FlushDestroys() {
    if (!timedDestroys_.empty()) {
        // Compacts in place: w trails i, entries still waiting slide down in order, and those
        // whose object is already gone are dropped.
        size_t w = 0;
        for (size_t i = 0; i < timedDestroys_.size(); ++i) {
            TimedDestroy& d = timedDestroys_[i];
            if (!d.obj) continue;
            // Due objects join the pending list and go in this same flush. With a delay of 0.5
            // asked at time 2.0, d.at is 2.5, and a clock that has summed to 2.499995 already
            // counts.
            if (time_.time + kTimeEpsilon >= d.at) {
                pendingDestroys_.push_back(d.obj);
            } else {
                timedDestroys_[w++] = d;
            }
        }
        timedDestroys_.resize(w);
    }
    // OnDestroy may destroy more: keep going until nothing is pending.
    for (int round = 0;
         round < 64 && (!pendingDestroys_.empty() || !pendingComponentDestroys_.empty()); ++round) {
        // Swapping first means that hooks queueing more destroys append to the pending list and
        // not to the one being walked. Whatever is left after 64 rounds stays queued for the next
        // flush.
        destroysRunning_.swap(pendingDestroys_);
        for (Ref<GameObject>& r : destroysRunning_)
            if (GameObject* go = r.get()) DestroyNow(*go);
        destroysRunning_.clear();

        componentDestroysRunning_.swap(pendingComponentDestroys_);
        for (Ref<Component>& r : componentDestroysRunning_) {
            Component* c = r.get();
            // A component queued twice, or one already going down with its object, is skipped here
            // so its hooks do not run again.
            if (!c || c->destroying_) continue;
            GameObject& go = *c->gameObject_;
            c->destroying_ = true;
            if (c->live_) {
                c->live_ = false;
                Guarded(c, "OnDisable", [&] { c->OnDisable(); });
            }
            if (c->created_) Guarded(c, "OnDestroy", [&] { c->OnDestroy(); });
            // Routine entries and the frame's lists hold raw pointers to the component, so both
            // must let go of it before the erase below frees it.
            if (c->routineCount_ > 0) StopRoutines(*c);
            Unlist(*c);
            // The position is looked up only after the hooks have run, since they may have added
            // or removed components on the same object.
            for (size_t i = 0; i < go.components_.size(); ++i)
                if (go.components_[i].get() == c) {
                    go.components_.erase(go.components_.begin() + static_cast<long>(i));
                    break;
                }
        }
        componentDestroysRunning_.clear();
    }
}

// Lists parents before their children. DestroyNow walks the result backwards to get the opposite
// order.
static void CollectSubtree(GameObject& root, std::vector<GameObject*>& out) {
    out.push_back(&root);
    for (Transform* child : root.transform().children()) CollectSubtree(child->gameObject(), out);
}

// Removes the object in constant time by moving the last one into its slot. Taking B from A, B, C,
// D leaves A, D, C with D's index set to 1, so the order of a scene's objects is not kept. Parent
// links and the scene's roots are left to the caller.
std::unique_ptr<GameObject> Engine::TakeFromScene(GameObject& go) {
    std::vector<std::unique_ptr<GameObject>>& objects = go.scene_->objects_;
    size_t idx = go.sceneIndex_;
    std::unique_ptr<GameObject> owned = std::move(objects[idx]);
    // The last object needs no replacement; moving it onto itself would be pointless and its slot
    // is popped anyway.
    if (idx + 1 != objects.size()) {
        objects[idx] = std::move(objects.back());
        objects[idx]->sceneIndex_ = idx;
    }
    objects.pop_back();
    return owned;
}

void Engine::DestroyNow(GameObject& root) {
    if (root.destroying_) return;
    // OnDestroy may destroy more at once: each nesting level keeps a list of its own, reused
    // from one destroy to the next so removing objects in play allocates nothing once warm.
    if (destroyDepth_ == destroyLists_.size()) destroyLists_.emplace_back();
    std::vector<GameObject*>& subtree = destroyLists_[destroyDepth_++];
    subtree.clear();
    CollectSubtree(root, subtree);
    // The whole tree is marked before any hook runs, so a hook that destroys an object of this
    // tree again returns at the check above.
    for (GameObject* go : subtree) go->destroying_ = true;
    // Every live component of the tree gets OnDisable before the first OnDestroy, so a hook in one
    // object still finds the others in place.
    for (GameObject* go : subtree) {
        for (auto& c : go->components_) {
            c->destroying_ = true;
            if (c->live_) {
                c->live_ = false;
                Guarded(c.get(), "OnDisable", [&] { c->OnDisable(); });
            }
        }
    }
    for (GameObject* go : subtree) {
        for (auto& c : go->components_) {
            // A component whose OnCreate never ran, for example on an object that was never
            // active, gets no OnDestroy either.
            if (c->created_) Guarded(c.get(), "OnDestroy", [&] { c->OnDestroy(); });
            if (c->routineCount_ > 0) StopRoutines(*c);
            Unlist(*c);
        }
    }
    root.transform_->DetachFromParent();
    // Children first, so no object outlives the transform its children point at.
    for (auto it = subtree.rbegin(); it != subtree.rend(); ++it) TakeFromScene(**it).reset();
    subtree.clear();
    --destroyDepth_;
}

// Leaves null holes instead of erasing, so the slots stored in other components stay valid and a
// loop over a list is not shifted. Slots are reset to kNoSlot, which makes a second call harmless.
void Engine::Unlist(Component& c) {
    if (c.updateSlot_ != Component::kNoSlot) {
        updaters_[c.updateSlot_] = nullptr;
        ++updaterHoles_;
        c.updateSlot_ = Component::kNoSlot;
    }
    if (c.stepSlot_ != Component::kNoSlot) {
        physicsSteppers_[c.stepSlot_] = nullptr;
        ++stepperHoles_;
        c.stepSlot_ = Component::kNoSlot;
    }
    if (c.lateSlot_ != Component::kNoSlot) {
        lateUpdaters_[c.lateSlot_] = nullptr;
        ++lateHoles_;
        c.lateSlot_ = Component::kNoSlot;
    }
    if (c.bucket_ != Component::kNoSlot) {
        Bucket& b = buckets_[c.bucket_];
        b.items[c.bucketSlot_] = nullptr;
        ++b.holes;
        // Compacts only when more than 32 holes make up over half of the bucket: 33 holes in 65
        // items do, 33 in 66 do not. Survivors keep their order and get their new slot, or a later
        // Unlist would clear someone else's entry.
        if (b.holes > 32 && b.holes * 2 > b.items.size()) {
            size_t w = 0;
            for (Component* x : b.items)
                if (x) {
                    x->bucketSlot_ = static_cast<uint32_t>(w);
                    b.items[w++] = x;
                }
            b.items.resize(w);
            b.holes = 0;
        }
        c.bucket_ = Component::kNoSlot;
    }
}

void Engine::Compact(std::vector<Component*>& list, size_t& holes) {
    // A few holes in a long list are tolerated: 10 in 100 stay, while 10 in 30 are squeezed out,
    // as are 32 or more in a list of any length.
    if (holes == 0 || (holes < 32 && holes * 4 < list.size())) return;
    // The list's address tells which slot field its components use; anything other than the first
    // two is taken to be lateUpdaters_.
    uint32_t Component::*slot = &list == &updaters_          ? &Component::updateSlot_
                                : &list == &physicsSteppers_ ? &Component::stepSlot_
                                                             : &Component::lateSlot_;
    size_t w = 0;
    for (Component* c : list)
        if (c) {
            c->*slot = static_cast<uint32_t>(w);
            list[w++] = c;
        }
    list.resize(w);
    holes = 0;
}

// Copies one object, then its children under the new transform. Each original and its copy go into
// map, which the remap hook later receives together with the copies.
static void CloneTree(Engine& e, const GameObject& src, Transform* parent,
                      std::unordered_map<const Object*, Object*>& map,
                      std::vector<Component*>& copies, GameObject** rootOut) {
    const Transform& st = src.transform();
    std::unique_ptr<Component> t;
    const ComponentType& ttype = st.type();
    if (ttype.clone) {
        t = ttype.clone(st);
    } else {
        t = std::make_unique<Transform>(st);
    }
    GameObject& go =
        e.CreateObjectWith(src.name(), parent, std::move(t),
                           ttype.clone ? ttype : ComponentTypeOf<Transform>(), src.activeSelf());
    if (rootOut) *rootOut = &go;
    go.SetTag(src.tag());
    go.SetLayer(src.layer());
    map[&src] = &go;
    map[&st] = &go.transform();
    copies.push_back(&go.transform());
    const auto& comps = src.components();
    // Starts at 1 because the transform, attached first to every object, has already been copied.
    for (size_t i = 1; i < comps.size(); ++i) {
        const Component& sc = *comps[i];
        if (sc.isDestroyed()) continue;
        if (!sc.type().clone) {
            log::Error(fmt::format("Cannot copy {} on '{}': the type is not copyable",
                                   sc.TypeName(), src.Path()));
            continue;
        }
        std::unique_ptr<Component> cc = sc.type().clone(sc);
        Component* raw = go.AddComponent(std::move(cc), sc.type());
        map[&sc] = raw;
        copies.push_back(raw);
    }
    for (Transform* child : st.children())
        CloneTree(e, child->gameObject(), &go.transform(), map, copies, nullptr);
}

namespace {
// Objects in the tree under root, counting no further than `stop` (the budget's reach).
int64_t CountTree(const GameObject& root, int64_t stop) {
    int64_t n = 1;
    for (const Transform* child : root.transform().children()) {
        if (n > stop) break;
        n += CountTree(child->gameObject(), stop - n);
    }
    return n;
}
}  // namespace

GameObject& Engine::Instantiate(const GameObject& original, Transform* parent) {
    // Content decides how often templates are copied (pool sizes, nested prefabs): the copy
    // is refused before any of it is made, never half-way.
    const Budgets& b = config_.budgets;
    const int64_t objects = CountTree(original, b.objectsPerInstance);
    if (objects > b.objectsPerInstance)
        throw BudgetExceeded(fmt::format("a copy of '{}' would make more than {} objects; {}",
                                         original.name(), Thousands(b.objectsPerInstance),
                                         BudgetLimit("objectsPerInstance", b.objectsPerInstance)));
    const Scene* into =
        parent ? parent->gameObject().scene() : (buildScene_ ? buildScene_ : active_.get());
    // Copies made into the templates scene are exempt from the per-scene limit, though not from
    // the per-copy one.
    if (into != templates_.get() &&
        static_cast<int64_t>(into->objectCount()) + objects > b.objectsPerScene)
        throw BudgetExceeded(
            fmt::format("a copy of '{}' ({} objects) would bring scene '{}' to {} objects; {}",
                        original.name(), Thousands(objects), into->name(),
                        Thousands(static_cast<int64_t>(into->objectCount()) + objects),
                        BudgetLimit("objectsPerScene", b.objectsPerScene)));
    std::unordered_map<const Object*, Object*> map;
    std::vector<Component*> copies;
    GameObject* root = nullptr;
    // The batch holds back OnPrepare and OnCreate until the whole tree exists and the remap hook
    // has run on it. Inside an outer batch they wait for that one to end.
    BeginBatch();
    CloneTree(*this, original, parent, map, copies, &root);
    if (remapHook_)
        for (Component* c : copies) Guarded(c, "remap", [&] { remapHook_(*c, map); });
    EndBatch();
    return *root;
}

// Changes ownership only: no hook runs, and pointers to the objects stay valid because just the
// owning pointers move.
void Engine::MoveToScene(GameObject& root, Scene& to) {
    Scene& from = *root.scene_;
    if (&from == &to) return;
    std::vector<GameObject*> subtree;
    CollectSubtree(root, subtree);
    // Only a parentless transform is listed among a scene's roots, so only then do the two root
    // lists change.
    if (!root.transform_->parent_) {
        auto& roots = from.roots_;
        roots.erase(std::remove(roots.begin(), roots.end(), root.transform_), roots.end());
        to.roots_.push_back(root.transform_);
    }
    for (GameObject* go : subtree) {
        std::unique_ptr<GameObject> owned = TakeFromScene(*go);
        go->scene_ = &to;
        go->sceneIndex_ = to.objects_.size();
        to.objects_.push_back(std::move(owned));
    }
}

}  // namespace eng
