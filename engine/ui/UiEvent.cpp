// UiEvent: persistent calls by name, and listeners.
#include "ui/UiEvent.h"

#include <fmt/format.h>

#include <map>
#include <stdexcept>

#include "core/Guard.h"
#include "core/Log.h"

namespace eng::ui {

namespace actions {
namespace {
// Keeps one process-wide table from names such as "GameController.RestartLevel" to callables, and
// runs a button's calls through it. Register joins type and method with a dot, Find looks the
// joined name up, and Invoke resolves each stored call only when it runs, before it turns to the
// listeners. The table is a function-local static, so it exists by the first registration, even
// one made during static initialisation.
std::map<std::string, Action, std::less<>>& Table() {
    static std::map<std::string, Action, std::less<>> table;
    return table;
}
}  // namespace

void Register(const std::string& typeName, const std::string& method, Action action) {
    Table()[typeName + "." + method] = std::move(action);
}

const Action* Find(std::string_view qualifiedName) {
    auto it = Table().find(qualifiedName);
    return it == Table().end() ? nullptr : &it->second;
}

}  // namespace actions

void UiEvent::Invoke(const Component* owner) const {
    for (const PersistentCall& call : calls) {
        Guarded(owner, "onClick", [&] {
            const actions::Action* action = actions::Find(call.method);
            if (!action) throw std::runtime_error(fmt::format("no action '{}'", call.method));
            GameObject* target = call.target.get();
            if (!target)
                throw std::runtime_error(fmt::format("the target of '{}' is missing", call.method));
            std::string_view type = std::string_view(call.method).substr(0, call.method.find('.'));
            for (const auto& c : target->components())
                if (!c->isDestroyed() && c->TypeName() == type) {
                    (*action)(*c);
                    // Leaves only the lambda, not Invoke: the first live component of the type
                    // takes the call, and the loop goes on with the next stored one.
                    return;
                }
            throw std::runtime_error(fmt::format("'{}' has no {}", target->Path(), type));
        });
    }
    // A copy per call: a listener may add listeners (they run from the next click on).
    for (size_t i = 0, n = listeners_.size(); i < n; ++i) {
        std::function<void()> listener = listeners_[i];
        Guarded(owner, "onClick", [&] { listener(); });
    }
}

}  // namespace eng::ui
