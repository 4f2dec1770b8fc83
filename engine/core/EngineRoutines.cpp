// Routines: queued by their component, resumed in the frame's routine slot once their wait is
// over, stopped one by one or with their component.
#include "core/Engine.h"

#include "core/EngineInternal.h"

namespace eng {

using detail::kTimeEpsilon;

// routineCount_ matches the owner's entries that still have a handle. Whoever clears a handle must
// lower it too.
void Engine::QueueRoutine(Component& owner, Routine::Handle h, RoutineId id) {
    routines_.push_back({h, &owner, id});
    ++owner.routineCount_;
}

void Engine::ResumeRoutines() {
    const int64_t frame = time_.frameCount;
    const double dt = time_.delta;
    // The count is fixed up front, so routines queued during this pass first run in the next one.
    for (size_t i = 0, n = routines_.size(); i < n; ++i) {
        RoutineEntry& r = routines_[i];
        if (!r.handle) continue;
        Routine::promise_type& p = r.handle.promise();
        if (p.waitFrame >= frame) continue;
        if (p.waitRemaining >= 0.0) {
            // A wait of 0.05 with frames of 0.02 leaves 0.03, 0.01, then about -0.01, and resumes
            // on the third pass. A negative value beforehand means there is no timed wait.
            p.waitRemaining -= dt;
            if (p.waitRemaining > kTimeEpsilon) continue;
        }
        Component* owner = r.owner;
        // A disabled component on an active object keeps its routines running; they are held only
        // when the object is inactive too.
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
    // Stopped entries are only emptied during the pass, so indexes hold; they are removed here.
    size_t w = 0;
    for (size_t i = 0; i < routines_.size(); ++i)
        if (routines_[i].handle) routines_[w++] = routines_[i];
    routines_.resize(w);
}

void Engine::StopRoutine(Component& owner, RoutineId id) {
    for (size_t i = 0; i < routines_.size(); ++i) {
        RoutineEntry& r = routines_[i];
        if (r.handle && r.owner == &owner && r.id == id) {
            // A coroutine must not be destroyed while it is running, so one that stops itself is
            // flagged and ResumeRoutines destroys it once it has suspended.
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

// Ends early once the owner's count reaches zero.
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

}  // namespace eng
