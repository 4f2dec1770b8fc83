// Scenes: destroying one, loading the next between frames (a code-built scene or the loader's
// file), and FindObjectsOfType's per-type index over the live components.
#include "core/Engine.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <exception>
#include <string>
#include <vector>

#include "core/Log.h"

namespace eng {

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
    for (auto& s : subsystems_)
        Guarded(nullptr, "SceneUnloading", [&] { s->SceneUnloading(*active_); });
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

}  // namespace eng
