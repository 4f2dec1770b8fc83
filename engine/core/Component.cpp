/*
 * Connects components to the one running engine. Hook dispatch, routine storage and lifecycle
 * order live in the engine, so the calls here check the component's own state and then hand over;
 * without an engine they do little or nothing. A name-to-type registry sits beside this, separate
 * from any engine.
 */
#include "core/Component.h"

#include <map>

#include "core/Engine.h"
#include "core/Log.h"

namespace eng {

size_t detail::NextKindQuery() {
    static size_t next = 0;
    return next++;
}

Component::~Component() = default;

Transform& Component::transform() const { return gameObject_->transform(); }

void Component::SetEnabled(bool enabled) {
    // Setting the same value again must not reach the engine; before attachment only the flag
    // changes, and creation reads it later.
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    if (Engine* e = Engine::TryCurrent(); e && gameObject_) e->OnEnabledChanged(*this);
}

bool Component::isActiveAndEnabled() const { return live_ && !destroying_; }

RoutineId Component::StartRoutine(Routine routine) {
    // From here this method owns the coroutine, so a path that does not queue it must destroy the
    // handle.
    Routine::Handle h = routine.Release();
    if (!h) return {};
    Engine* e = Engine::TryCurrent();
    if (!e || destroying_ || !gameObject_ || !gameObject_->activeInHierarchy()) {
        log::Warning(fmt::format("Routine not started: '{}' is inactive or being destroyed",
                                 gameObject_ ? gameObject_->Path() : std::string("?")));
        h.destroy();
        return {};
    }
    RoutineId id = e->NextRoutineId();
    // Set before the first resume: -1 means no timed wait, and the current frame number holds the
    // routine back until a later frame.
    h.promise().waitRemaining = -1.0;
    h.promise().waitFrame = e->time().frameCount;
    bool ok = Guarded(this, "routine", [&] { h.resume(); });
    if (!ok || h.done()) {
        h.destroy();
        return id;
    }
    e->QueueRoutine(*this, h, id);
    return id;
}

void Component::StopRoutine(RoutineId id) {
    if (Engine* e = Engine::TryCurrent(); e && routineCount_ > 0) e->StopRoutine(*this, id);
}

void Component::StopAllRoutines() {
    if (Engine* e = Engine::TryCurrent(); e && routineCount_ > 0) e->StopRoutines(*this);
}

namespace components {
namespace {
std::map<std::string, const ComponentType*, std::less<>>& registry() {
    static std::map<std::string, const ComponentType*, std::less<>> r;
    return r;
}
}  // namespace

// Keeps the pointer, not a copy, so the type must outlive the registry.
void Register(const ComponentType& type) { registry()[type.name] = &type; }

const ComponentType* Find(const std::string& name) {
    auto it = registry().find(name);
    return it == registry().end() ? nullptr : it->second;
}

std::vector<const ComponentType*> All() {
    std::vector<const ComponentType*> out;
    for (auto& [name, type] : registry()) out.push_back(type);
    return out;
}
}  // namespace components

}  // namespace eng
