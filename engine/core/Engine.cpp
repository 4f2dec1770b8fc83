#include "core/Engine.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "core/Log.h"

namespace eng {
namespace {
Engine* gCurrent = nullptr;
constexpr double kTimeEpsilon = 1e-5;
constexpr uint32_t kEffectsSeed = 0x9e3779b9u;
}  // namespace

Engine::Engine(EngineConfig config)
    : config_(config), rng_(config.seed), effectsRng_(config.seed ^ kEffectsSeed) {
    if (gCurrent) throw std::logic_error("only one engine may exist at a time");
    gCurrent = this;
    time_.fixedDelta = config.fixedDelta;
    persistent_ = std::make_unique<Scene>("DontDestroyOnLoad", true);
    active_ = std::make_unique<Scene>("", true);
    templates_ = std::make_unique<Scene>("Templates", false);
    // The lists a frame fills and empties: with room up front, a level that destroys, starts
    // routines or asks for a type for the first time in the middle of play allocates nothing.
    constexpr size_t kRoom = 256;
    scratch_.reserve(4 * kRoom);
    typeQueries_.reserve(kRoom);
    routines_.reserve(kRoom);
    pendingStarts_.reserve(kRoom);
    startsRunning_.reserve(kRoom);
    timedDestroys_.reserve(kRoom);
    pendingDestroys_.reserve(kRoom);
    destroysRunning_.reserve(kRoom);
    pendingComponentDestroys_.reserve(kRoom / 4);
    componentDestroysRunning_.reserve(kRoom / 4);
    destroyLists_.emplace_back().reserve(4 * kRoom);
}

Engine::~Engine() {
    DestroyScene(*active_);
    DestroyScene(*persistent_);
    DestroyScene(*templates_);
    for (RoutineEntry& r : routines_)
        if (r.handle) r.handle.destroy();
    routines_.clear();
    while (!subsystems_.empty()) {
        // Gone from the lookup before it goes: a subsystem's teardown finds no dead neighbours.
        std::replace(subsystemBySlot_.begin(), subsystemBySlot_.end(), subsystems_.back().get(),
                     static_cast<Subsystem*>(nullptr));
        subsystems_.pop_back();
    }
    gCurrent = nullptr;
}

Engine& Engine::Current() {
    if (!gCurrent) throw std::logic_error("no engine exists");
    return *gCurrent;
}

Engine* Engine::TryCurrent() { return gCurrent; }

// ---------------------------------------------------------------------------------------------
// The frame

void Engine::SetPaused(bool paused) {
    if (paused == pauseRequested_) return;
    pauseRequested_ = paused;
    for (auto& s : subsystems_) Guarded(nullptr, "PauseChanged", [&] { s->PauseChanged(paused); });
}

void Engine::Frame(float dt) {
    time_.frameCount++;
    time_.unscaledDelta = dt;
    time_.unscaledTime += dt;
    time_.paused = pauseRequested_;
    if (time_.paused) {
        PausedFrame(dt);
        return;
    }
    time_.delta = dt;
    time_.time += dt;

    RunPendingStarts();
    accumulator_ += std::min(dt, config_.maximumDelta);
    const double fixed = config_.fixedDelta;
    while (accumulator_ + 1e-9 >= fixed) {
        accumulator_ -= fixed;
        time_.fixedTime += fixed;
        time_.inFixedStep = true;
        for (size_t i = 0, n = physicsSteppers_.size(); i < n; ++i) {
            Component* c = physicsSteppers_[i];
            if (c && c->live_ && c->started_)
                Guarded(c, "PhysicsStep", [&] { c->PhysicsStep(static_cast<float>(fixed)); });
        }
        for (auto& s : subsystems_)
            Guarded(nullptr, "FixedStep", [&] { s->FixedStep(static_cast<float>(fixed)); });
        time_.inFixedStep = false;
    }

    for (auto& s : subsystems_) Guarded(nullptr, "PollInput", [&] { s->PollInput(); });

    RunPendingStarts();
    for (size_t i = 0, n = updaters_.size(); i < n; ++i) {
        Component* c = updaters_[i];
        if (c && c->live_ && c->started_) Guarded(c, "Update", [&] { c->Update(dt); });
    }
    ResumeRoutines();
    for (auto& s : subsystems_) Guarded(nullptr, "AfterRoutines", [&] { s->AfterRoutines(dt); });
    for (size_t i = 0, n = lateUpdaters_.size(); i < n; ++i) {
        Component* c = lateUpdaters_[i];
        if (c && c->live_ && c->started_) Guarded(c, "LateUpdate", [&] { c->LateUpdate(dt); });
    }
    for (auto& s : subsystems_)
        Guarded(nullptr, "AfterLateUpdate", [&] { s->AfterLateUpdate(dt); });

    EndFrame();
}

void Engine::EndFrame() {
    FlushDestroys();
    if (hasPendingLoad_) PerformPendingLoad();
    Compact(updaters_, updaterHoles_);
    Compact(physicsSteppers_, stepperHoles_);
    Compact(lateUpdaters_, lateHoles_);
    for (auto& s : subsystems_) Guarded(nullptr, "Render", [&] { s->Render(); });
}

void Engine::PausedFrame(float dt) {
    // Nothing of the game moves: no fixed step (the accumulator keeps its remainder), no
    // routine, no tween; only components that asked to run while paused are updated.
    time_.delta = 0.0f;
    RunPendingStarts();
    for (auto& s : subsystems_) Guarded(nullptr, "PollInput", [&] { s->PollInput(); });
    RunPendingStarts();
    for (size_t i = 0, n = updaters_.size(); i < n; ++i) {
        Component* c = updaters_[i];
        if (c && c->live_ && c->started_ && (c->type_->hooks & kHookWhilePaused))
            Guarded(c, "Update", [&] { c->Update(dt); });
    }
    for (size_t i = 0, n = lateUpdaters_.size(); i < n; ++i) {
        Component* c = lateUpdaters_[i];
        if (c && c->live_ && c->started_ && (c->type_->hooks & kHookWhilePaused))
            Guarded(c, "LateUpdate", [&] { c->LateUpdate(dt); });
    }
    EndFrame();
}

void Engine::NotifyAppQuit() {
    for (Bucket& b : buckets_)
        for (size_t i = 0; i < b.items.size(); ++i)
            if (Component* c = b.items[i]; c && c->created_ && !c->destroying_)
                Guarded(c, "OnAppQuit", [&] { c->OnAppQuit(); });
}

// ---------------------------------------------------------------------------------------------
// Lifecycle

void Engine::OnComponentAttached(Component& c) {
    c.serial_ = ++serial_;
    ++time_.componentsMade;
    Scene* scene = c.gameObject_->scene_;
    if (!scene || !scene->live()) return;

    // Type index for FindObjectsOfType.
    std::type_index key(*c.type_->info);
    auto it = bucketIndex_.find(key);
    size_t b;
    if (it == bucketIndex_.end()) {
        b = buckets_.size();
        buckets_.push_back(Bucket{c.type_->info, {}, 0});
        bucketIndex_.emplace(key, b);
    } else {
        b = it->second;
    }
    c.bucket_ = static_cast<uint32_t>(b);
    c.bucketSlot_ = static_cast<uint32_t>(buckets_[b].items.size());
    buckets_[b].items.push_back(&c);

    uint32_t hooks = c.type_->hooks;
    if (hooks & kHookUpdate) {
        c.updateSlot_ = static_cast<uint32_t>(updaters_.size());
        updaters_.push_back(&c);
    }
    if (hooks & kHookPhysicsStep) {
        c.stepSlot_ = static_cast<uint32_t>(physicsSteppers_.size());
        physicsSteppers_.push_back(&c);
    }
    if (hooks & kHookLateUpdate) {
        c.lateSlot_ = static_cast<uint32_t>(lateUpdaters_.size());
        lateUpdaters_.push_back(&c);
    }

    if (batchDepth_ > 0) {
        batchCreated_.push_back(Ref<Component>(&c));
    } else if (c.gameObject_->activeInHierarchy_) {
        CreateComponent(c);
    }
}

void Engine::CreateComponent(Component& c) {
    if (c.created_ || c.destroying_) return;
    c.created_ = true;
    Guarded(&c, "OnCreate", [&] { c.OnCreate(); });
    UpdateLive(c);
}

void Engine::UpdateLive(Component& c) {
    bool should = c.created_ && !c.destroying_ && c.enabled_ && c.gameObject_->activeInHierarchy_;
    if (should && !c.live_) {
        c.live_ = true;
        Guarded(&c, "OnEnable", [&] { c.OnEnable(); });
        QueueStart(c);
    } else if (!should && c.live_) {
        c.live_ = false;
        Guarded(&c, "OnDisable", [&] { c.OnDisable(); });
    }
}

void Engine::QueueStart(Component& c) {
    if (c.started_ || c.startQueued_) return;
    c.startQueued_ = true;
    pendingStarts_.push_back(Ref<Component>(&c));
}

void Engine::RunPendingStarts() {
    // Starts may create objects that queue more starts: run until none is left.
    for (int round = 0; !pendingStarts_.empty() && round < 64; ++round) {
        startsRunning_.swap(pendingStarts_);
        for (Ref<Component>& ref : startsRunning_) {
            Component* c = ref.get();
            if (!c) continue;
            c->startQueued_ = false;
            if (c->started_ || !c->live_) continue;
            c->started_ = true;
            Guarded(c, "OnFirstEnable", [&] { c->OnFirstEnable(); });
        }
        startsRunning_.clear();
    }
}

void Engine::OnActiveChanged(GameObject& obj) {
    Scene* scene = obj.scene_;
    if (!scene || !scene->live() || obj.destroying_) return;
    for (size_t i = 0; i < obj.components_.size(); ++i) {
        Component& c = *obj.components_[i];
        if (obj.activeInHierarchy_) {
            if (!c.created_) {
                if (batchDepth_ == 0) CreateComponent(c);
            } else {
                UpdateLive(c);
            }
        } else {
            UpdateLive(c);
            if (c.routineCount_ > 0) StopRoutines(c);
        }
    }
}

void Engine::OnEnabledChanged(Component& c) {
    Scene* scene = c.gameObject_->scene_;
    if (!scene || !scene->live()) return;
    UpdateLive(c);
}

void Engine::BeginBatch() { ++batchDepth_; }

void Engine::EndBatch() {
    if (batchDepth_ == 0 || --batchDepth_ > 0) return;
    if (batchRunning_.size() <= batchRunDepth_) batchRunning_.resize(batchRunDepth_ + 1);
    const size_t depth = batchRunDepth_++;
    batchRunning_[depth].swap(batchCreated_);
    // Indexing (not references): a nested batch may grow the list of lists.
    for (size_t i = 0; i < batchRunning_[depth].size(); ++i)
        if (Component* c = batchRunning_[depth][i].get())
            Guarded(c, "OnPrepare", [&] { c->OnPrepare(); });
    for (size_t i = 0; i < batchRunning_[depth].size(); ++i) {
        Component* c = batchRunning_[depth][i].get();
        if (c && c->gameObject_->activeInHierarchy_) CreateComponent(*c);
    }
    batchRunning_[depth].clear();
    --batchRunDepth_;
}

// ---------------------------------------------------------------------------------------------
// Objects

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
    Scene* scene = parent ? parent->gameObject().scene_ : (buildScene_ ? buildScene_ : active_.get());
    ++time_.objectsMade;
    std::unique_ptr<GameObject> owned(new GameObject(std::move(name), scene));
    GameObject& go = *owned;
    go.sceneIndex_ = scene->objects_.size();
    scene->objects_.push_back(std::move(owned));
    go.activeSelf_ = activeSelf;
    go.activeInHierarchy_ = activeSelf && (!parent || parent->gameObject().activeInHierarchy_);
    Transform* tr = static_cast<Transform*>(transform.get());
    tr->parent_ = parent;
    if (parent) {
        parent->children_.push_back(tr);
    } else {
        scene->roots_.push_back(tr);
    }
    go.Attach(std::move(transform), transformType);
    return go;
}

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

void Engine::DestroyImmediate(GameObject& obj) { DestroyNow(obj); }

void Engine::FlushDestroys() {
    if (!timedDestroys_.empty()) {
        size_t w = 0;
        for (size_t i = 0; i < timedDestroys_.size(); ++i) {
            TimedDestroy& d = timedDestroys_[i];
            if (!d.obj) continue;
            if (time_.time + kTimeEpsilon >= d.at) {
                pendingDestroys_.push_back(d.obj);
            } else {
                timedDestroys_[w++] = d;
            }
        }
        timedDestroys_.resize(w);
    }
    // OnDestroy may destroy more: keep going until nothing is pending.
    for (int round = 0; round < 64 && (!pendingDestroys_.empty() || !pendingComponentDestroys_.empty());
         ++round) {
        destroysRunning_.swap(pendingDestroys_);
        for (Ref<GameObject>& r : destroysRunning_)
            if (GameObject* go = r.get()) DestroyNow(*go);
        destroysRunning_.clear();

        componentDestroysRunning_.swap(pendingComponentDestroys_);
        for (Ref<Component>& r : componentDestroysRunning_) {
            Component* c = r.get();
            if (!c || c->destroying_) continue;
            GameObject& go = *c->gameObject_;
            c->destroying_ = true;
            if (c->live_) {
                c->live_ = false;
                Guarded(c, "OnDisable", [&] { c->OnDisable(); });
            }
            if (c->created_) Guarded(c, "OnDestroy", [&] { c->OnDestroy(); });
            if (c->routineCount_ > 0) StopRoutines(*c);
            Unlist(*c);
            for (size_t i = 0; i < go.components_.size(); ++i)
                if (go.components_[i].get() == c) {
                    go.components_.erase(go.components_.begin() + static_cast<long>(i));
                    break;
                }
        }
        componentDestroysRunning_.clear();
    }
}

static void CollectSubtree(GameObject& root, std::vector<GameObject*>& out) {
    out.push_back(&root);
    for (Transform* child : root.transform().children()) CollectSubtree(child->gameObject(), out);
}

std::unique_ptr<GameObject> Engine::TakeFromScene(GameObject& go) {
    std::vector<std::unique_ptr<GameObject>>& objects = go.scene_->objects_;
    size_t idx = go.sceneIndex_;
    std::unique_ptr<GameObject> owned = std::move(objects[idx]);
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
    for (GameObject* go : subtree) go->destroying_ = true;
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
    if (holes == 0 || (holes < 32 && holes * 4 < list.size())) return;
    uint32_t Component::*slot = &list == &updaters_         ? &Component::updateSlot_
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

static void CloneTree(Engine& e, const GameObject& src, Transform* parent,
                      std::unordered_map<const Object*, Object*>& map, std::vector<Component*>& copies,
                      GameObject** rootOut) {
    const Transform& st = src.transform();
    std::unique_ptr<Component> t;
    const ComponentType& ttype = st.type();
    if (ttype.clone) {
        t = ttype.clone(st);
    } else {
        t = std::make_unique<Transform>(st);
    }
    GameObject& go = e.CreateObjectWith(src.name(), parent, std::move(t),
                                        ttype.clone ? ttype : ComponentTypeOf<Transform>(),
                                        src.activeSelf());
    if (rootOut) *rootOut = &go;
    go.SetTag(src.tag());
    go.SetLayer(src.layer());
    map[&src] = &go;
    map[&st] = &go.transform();
    copies.push_back(&go.transform());
    const auto& comps = src.components();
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
    BeginBatch();
    CloneTree(*this, original, parent, map, copies, &root);
    if (remapHook_)
        for (Component* c : copies) Guarded(c, "remap", [&] { remapHook_(*c, map); });
    EndBatch();
    return *root;
}

void Engine::MoveToScene(GameObject& root, Scene& to) {
    Scene& from = *root.scene_;
    if (&from == &to) return;
    std::vector<GameObject*> subtree;
    CollectSubtree(root, subtree);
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

// ---------------------------------------------------------------------------------------------
// Scenes

void Engine::DestroyScene(Scene& scene) {
    std::vector<Transform*> roots = scene.roots_;
    for (Transform* r : roots) DestroyNow(r->gameObject());
}

void Engine::PerformPendingLoad() {
    const auto started = std::chrono::steady_clock::now();
    hasPendingLoad_ = false;
    // The new scene's fixed steps keep the phase of the frame that loads it: the accumulator
    // holds what that frame alone would have left over, whatever ran before.
    accumulator_ = std::fmod(static_cast<double>(std::min(time_.delta, config_.maximumDelta)),
                             static_cast<double>(config_.fixedDelta));
    std::string name = pendingLoad_;
    for (auto& s : subsystems_) Guarded(nullptr, "SceneUnloading", [&] { s->SceneUnloading(*active_); });
    DestroyScene(*active_);
    active_ = std::make_unique<Scene>(name, true);
    BeginBatch();
    std::string failure;
    if (const scenes::Builder* b = scenes::FindBuilder(name)) {
        try {
            (*b)();
        } catch (const std::exception& e) {
            failure = e.what();
        } catch (...) {
            failure = "the scene builder failed";
        }
    } else if (const scenes::Loader* l = scenes::GetLoader()) {
        bool ok = false;
        std::string reason;
        try {
            ok = (*l)(name, reason);
        } catch (const std::exception& e) {
            reason = e.what();
        } catch (...) {
            reason.clear();
        }
        if (!ok) failure = reason.empty() ? "the scene loader failed" : reason;
    } else {
        failure = fmt::format("There is no scene named '{}'", name);
    }
    if (!failure.empty()) {
        log::Error(failure);
        if (failure.find(name) == std::string::npos)
            log::Error(fmt::format("Scene '{}' could not be loaded", name));
        lastLoadFailure_ = {name, failure};
        ++loadFailureCount_;
    }
    EndBatch();
    RunPendingStarts();
    for (auto& s : subsystems_) Guarded(nullptr, "SceneLoaded", [&] { s->SceneLoaded(*active_); });
    ++time_.sceneLoads;
    time_.loadSeconds +=
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
}

size_t Engine::NextTypeQuery() {
    static size_t next = 0;
    return next++;
}

size_t Engine::NextSubsystemSlot() {
    static size_t next = 0;
    return next++;
}

void Engine::CollectOfType(size_t query, Predicate isT, std::vector<Component*>& out) {
    out.clear();
    if (query >= typeQueries_.size()) typeQueries_.resize(query + 1);
    TypeQuery& q = typeQueries_[query];
    // A bucket's type is tested on one of its components; a bucket emptied before it could
    // be tested waits until it holds one again.
    auto firstLive = [this](uint32_t b) -> Component* {
        for (Component* c : buckets_[b].items)
            if (c) return c;
        return nullptr;
    };
    // Buckets emptied before they were tested: the inline ones, then any beyond.
    for (size_t i = 0; i < q.untestedCount;) {
        uint32_t b = q.inlineUntested[i];
        if (Component* c = firstLive(b)) {
            if (isT(c)) q.Add(b);
            q.inlineUntested[i] = q.inlineUntested[--q.untestedCount];
        } else {
            ++i;
        }
    }
    for (size_t i = 0; i < q.moreUntested.size();) {
        uint32_t b = q.moreUntested[i];
        if (Component* c = firstLive(b)) {
            if (isT(c)) q.Add(b);
            q.moreUntested[i] = q.moreUntested.back();
            q.moreUntested.pop_back();
        } else {
            ++i;
        }
    }
    for (; q.testedBuckets < buckets_.size(); ++q.testedBuckets) {
        uint32_t b = static_cast<uint32_t>(q.testedBuckets);
        if (Component* c = firstLive(b)) {
            if (isT(c)) q.Add(b);
        } else if (q.untestedCount < TypeQuery::kInline) {
            q.inlineUntested[q.untestedCount++] = b;
        } else {
            q.moreUntested.push_back(b);
        }
    }
    int contributing = 0;
    auto collect = [&](uint32_t b) {
        size_t before = out.size();
        for (Component* c : buckets_[b].items)
            if (c && !c->destroying_ && c->enabled_ && c->gameObject_->activeInHierarchy_)
                out.push_back(c);
        if (out.size() > before) ++contributing;
    };
    for (size_t i = 0; i < q.inlineCount; ++i) collect(q.inlineMatches[i]);
    for (uint32_t b : q.moreMatches) collect(b);
    if (contributing > 1)
        std::sort(out.begin(), out.end(),
                  [](const Component* a, const Component* b) { return a->serial_ < b->serial_; });
}

// ---------------------------------------------------------------------------------------------
// Routines

void Engine::QueueRoutine(Component& owner, Routine::Handle h, RoutineId id) {
    routines_.push_back({h, &owner, id});
    ++owner.routineCount_;
}

void Engine::ResumeRoutines() {
    const int64_t frame = time_.frameCount;
    const double dt = time_.delta;
    for (size_t i = 0, n = routines_.size(); i < n; ++i) {
        RoutineEntry& r = routines_[i];
        if (!r.handle) continue;
        Routine::promise_type& p = r.handle.promise();
        if (p.waitFrame >= frame) continue;
        if (p.waitRemaining >= 0.0) {
            p.waitRemaining -= dt;
            if (p.waitRemaining > kTimeEpsilon) continue;
        }
        Component* owner = r.owner;
        if (!owner->live_ && !owner->gameObject_->activeInHierarchy_) continue;
        resumingIndex_ = i;
        stopCurrent_ = false;
        Routine::Handle h = r.handle;
        bool ok = Guarded(owner, "routine", [&] { h.resume(); });
        resumingIndex_ = kNotResuming;
        RoutineEntry& after = routines_[i];  // the vector may have grown
        if (!ok || h.done() || stopCurrent_) {
            h.destroy();
            after.handle = {};
            --owner->routineCount_;
        }
    }
    size_t w = 0;
    for (size_t i = 0; i < routines_.size(); ++i)
        if (routines_[i].handle) routines_[w++] = routines_[i];
    routines_.resize(w);
}

void Engine::StopRoutine(Component& owner, RoutineId id) {
    for (size_t i = 0; i < routines_.size(); ++i) {
        RoutineEntry& r = routines_[i];
        if (r.handle && r.owner == &owner && r.id == id) {
            if (i == resumingIndex_) {
                stopCurrent_ = true;
                return;
            }
            r.handle.destroy();
            r.handle = {};
            --owner.routineCount_;
            return;
        }
    }
}

void Engine::StopRoutines(Component& owner) {
    for (size_t i = 0; i < routines_.size() && owner.routineCount_ > 0; ++i) {
        RoutineEntry& r = routines_[i];
        if (!r.handle || r.owner != &owner) continue;
        if (i == resumingIndex_) {
            stopCurrent_ = true;
            continue;
        }
        r.handle.destroy();
        r.handle = {};
        --owner.routineCount_;
    }
}

// ---------------------------------------------------------------------------------------------
// Free functions

GameObject& CreateGameObject(std::string name, Transform* parent) {
    return Engine::Current().CreateObject(std::move(name), parent, nullptr);
}
void Destroy(GameObject& obj, float delay) { Engine::Current().Destroy(obj, delay); }
void Destroy(Component& c) { Engine::Current().Destroy(c); }
void DestroyImmediate(GameObject& obj) { Engine::Current().DestroyImmediate(obj); }
GameObject& Instantiate(const GameObject& original, Transform* parent) {
    return Engine::Current().Instantiate(original, parent);
}
GameObject& Instantiate(const GameObject& original, const Vec3& position, const Quat& rotation,
                        Transform* parent) {
    GameObject& go = Engine::Current().Instantiate(original, parent);
    go.transform().SetPositionAndRotation(position, rotation);
    return go;
}

namespace time {
float Delta() {
    TimeState& t = Engine::Current().time();
    return t.inFixedStep ? t.fixedDelta : t.delta;
}
float UnscaledDelta() { return Engine::Current().time().unscaledDelta; }
void SetPaused(bool paused) { Engine::Current().SetPaused(paused); }
bool Paused() { return Engine::Current().paused(); }
float FixedDelta() { return Engine::Current().time().fixedDelta; }
double Time() { return Engine::Current().time().time; }
int64_t FrameCount() { return Engine::Current().time().frameCount; }
void SetTargetFrameRate(int fps) { Engine::Current().time().targetFrameRate = fps; }
int TargetFrameRate() { return Engine::Current().time().targetFrameRate; }
void SetFrameRateCap(int fps) { Engine::Current().time().frameRateCap = fps > 0 ? fps : -1; }
int FrameRateCap() { return Engine::Current().time().frameRateCap; }
}  // namespace time

namespace random {
void Seed(uint32_t seed) {
    Engine& e = Engine::Current();
    e.rng().seed(seed);
    e.effectsRng().seed(seed ^ kEffectsSeed);
}
float Value() {
    std::mt19937& g = Engine::Current().rng();
    return static_cast<float>(static_cast<double>(g() - g.min()) /
                              static_cast<double>(g.max() - g.min()));
}
float Range(float min, float max) { return min + (max - min) * Value(); }
int Range(int min, int max) {
    if (max <= min) return min;
    std::mt19937& g = Engine::Current().rng();
    uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(max) - min);
    return static_cast<int>(min + static_cast<int64_t>(g() % span));
}
Vec2 InsideUnitCircle() {
    for (;;) {
        Vec2 p(Range(-1.0f, 1.0f), Range(-1.0f, 1.0f));
        if (glm::dot(p, p) <= 1.0f) return p;
    }
}
}  // namespace random

}  // namespace eng
