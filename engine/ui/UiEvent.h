// UiEvent: what a button does when clicked. Calls stored in scene files name a target object
// and an action "Type.Method" (a method without arguments of a component of that type on the
// target, registered with ui::actions); code adds listeners. Every call runs guarded.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/Component.h"
#include "core/GameObject.h"

namespace eng::ui {

/// A call authored in a file.
struct PersistentCall {
    Ref<GameObject> target;
    /// "GameController.RestartLevel": component type, then method.
    std::string method;
};

class UiEvent {
  public:
    std::vector<PersistentCall> calls;

    void AddListener(std::function<void()> listener) { listeners_.push_back(std::move(listener)); }
    void RemoveAllListeners() { listeners_.clear(); }
    size_t listenerCount() const { return listeners_.size(); }
    /// Runs the stored calls in order, then the listeners in the order added. A missing target
    /// or an unknown action logs an error naming `owner` and the call, and the rest still run.
    void Invoke(const Component* owner) const;

  private:
    std::vector<std::function<void()>> listeners_;
};

namespace actions {

using Action = std::function<void(Component&)>;
/// Makes "Type.Method" callable from files. Replaces an earlier action of that name.
void Register(const std::string& typeName, const std::string& method, Action action);
template <class T>
void Register(const std::string& method, void (T::*fn)()) {
    Register(TypeNameOf<T>(), method, [fn](Component& c) { (static_cast<T&>(c).*fn)(); });
}
/// The action of "Type.Method", or nullptr.
const Action* Find(std::string_view qualifiedName);

}  // namespace actions

}  // namespace eng::ui
