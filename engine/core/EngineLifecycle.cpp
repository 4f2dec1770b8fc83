// The engine's side of a component's lifecycle (Component.h): attaching it to the frame's
// lists and the type index, OnCreate, OnEnable and OnDisable as its object and it switch on and
// off, OnFirstEnable before its first step, and the batches that build a tree before OnPrepare
// and OnCreate run for it.
#include "core/Engine.h"

#include <typeindex>

namespace eng {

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

void Engine::BeginBatch() {
    ++batchDepth_;
}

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

}  // namespace eng
