// The engine: one at a time, its subsystems, and the frame in its fixed order (Engine.h lists
// it), paused or not. The rest of Engine lives beside it by concern: EngineLifecycle.cpp,
// EngineObjects.cpp, EngineScenes.cpp, EngineRoutines.cpp and EngineServices.cpp.
#include "core/Engine.h"

#include <algorithm>
#include <stdexcept>

#include "core/EngineInternal.h"

namespace eng {

using detail::kEffectsSeed;

namespace {
Engine* gCurrent = nullptr;
}  // namespace

Engine::Engine(EngineConfig config)
    : config_(config), rng_(config.seed), effectsRng_(config.seed ^ kEffectsSeed) {
    // Refused before gCurrent is touched, so the first engine stays current: a constructor that
    // throws never runs its destructor.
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

Engine* Engine::TryCurrent() {
    return gCurrent;
}

size_t Engine::NextSubsystemSlot() {
    static size_t next = 0;
    return next++;
}

void Engine::SetPaused(bool paused) {
    if (paused == pauseRequested_) return;
    // Subsystems hear of the change at once, but Frame reads the request only at its start, so a
    // pause asked for in Update lets the rest of that frame run normally.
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
    // A long frame is cut to maximumDelta to bound the number of catch-up steps. With a fixedDelta
    // of 0.02, a frame of 0.05 runs two steps and leaves 0.01 for the next one; the 1e-9 keeps
    // rounding from delaying a step that is due.
    accumulator_ += std::min(dt, config_.maximumDelta);
    const double fixed = config_.fixedDelta;
    while (accumulator_ + 1e-9 >= fixed) {
        accumulator_ -= fixed;
        time_.fixedTime += fixed;
        time_.inFixedStep = true;
        // Walks by index with the size taken first: hooks may append components, which can move
        // the storage, and newcomers wait for a later pass. Entries nulled by Unlist are skipped.
        // The update loops below work the same way.
        for (size_t i = 0, n = physicsSteppers_.size(); i < n; ++i) {
            Component* c = physicsSteppers_[i];
            if (c && c->live_ && c->started_)
                Guarded(c, "PhysicsStep", [&] { c->PhysicsStep(static_cast<float>(fixed)); });
        }
        for (auto& s : subsystems_)
            Guarded(nullptr, "FixedStep", [&] { s->FixedStep(static_cast<float>(fixed)); });
        // time::Delta returns the fixed step while this flag is set, so it must be down again
        // before Update runs.
        time_.inFixedStep = false;
    }

    for (auto& s : subsystems_) Guarded(nullptr, "PollInput", [&] { s->PollInput(); });

    // Components made or enabled during the fixed steps or input polling get OnFirstEnable here,
    // in time for this frame's Update.
    RunPendingStarts();
    for (size_t i = 0, n = updaters_.size(); i < n; ++i) {
        Component* c = updaters_[i];
        if (c && c->live_ && c->started_) Guarded(c, "Update", [&] { c->Update(dt); });
    }
    // Routines resume after every Update and before LateUpdate, so late hooks see what the
    // routines changed.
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
    // Destroys come before the load, so objects already condemned are gone when the old scene is
    // torn down. Compaction waits until here because no loop is holding an index into the hook
    // lists, and rendering comes last to show the final state.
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
        // These hooks receive the real dt although time_.delta is 0, so a menu can animate while
        // game time stands still.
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
    // Walks the type index rather than the hook lists, since that index holds components of live
    // scenes whether or not they override a per-frame hook. Those never created are left out.
    for (Bucket& b : buckets_)
        for (size_t i = 0; i < b.items.size(); ++i)
            if (Component* c = b.items[i]; c && c->created_ && !c->destroying_)
                Guarded(c, "OnAppQuit", [&] { c->OnAppQuit(); });
}

}  // namespace eng
