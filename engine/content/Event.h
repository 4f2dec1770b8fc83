// Events: calls written in files (target object, component type, method, optional argument),
// plus listeners added by code, called in order. Buttons, animation events and 3D buttons use it.
// In files: [{"target": "Canvas/Restart", "component": "GameController", "method": "RestartLevel"},
//            {"target": "Hud", "component": "Hud", "method": "SetVisible", "arg": true}]
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "content/Codec.h"

namespace eng {

struct EventCall {
    Ref<GameObject> target;
    std::string component;
    std::string method;
    content::EventArg arg;
};

class Event {
  public:
    /// Calls from files, in order.
    std::vector<EventCall> calls;

    /// Adds a code listener, called after the file's calls. Listeners are not copied by
    /// instantiation (they belong to whoever added them).
    void AddListener(std::function<void()> f) { listeners_.push_back(std::move(f)); }
    void RemoveAllListeners() { listeners_.clear(); }
    size_t listenerCount() const { return listeners_.size(); }

    /// Runs every call and listener, each through the fault guard. A call whose target or
    /// component is missing is logged and skipped.
    void Invoke() const;

    Event() = default;
    Event(const Event& o) : calls(o.calls) {}
    Event& operator=(const Event& o) {
        calls = o.calls;
        return *this;
    }

  private:
    std::vector<std::function<void()>> listeners_;
};

/// Calls a reflected method by name on a component (for animation events and tools).
/// False (and logged) when the method is unknown or takes another argument kind.
bool InvokeMethod(Component& c, std::string_view method, const content::EventArg& arg = {});

namespace content {
template <>
struct Codec<Event> {
    static void Read(const Json& j, Event& v, ReadContext& c);
    static Json Write(const Event& v, WriteContext& w);
    static bool Equal(const Event& a, const Event& b);
    static void Remap(Event& v, const RemapTable& m);
};
}  // namespace content

}  // namespace eng
