// Base of the components of which a scene holds exactly one and which others reach without a
// stored reference: the first access finds the live one in the loaded scenes and caches it.
#pragma once

#include "core/Engine.h"
#include "core/Log.h"

namespace Quorin {

template <class T>
class SingletonBehaviour : public eng::Component {
public:
    /// The live T of the loaded scenes, or nullptr (after a warning) when there is none.
    static T* instance() {
        if (T* cached = _instance.get()) return cached;
        std::vector<T*>& found = scratch();
        eng::Engine::Current().FindObjectsOfType(found);
        if (found.size() >= 2) {
            eng::log::Warning("There are more than one " + eng::TypeNameOf<T>() + " in the scene.");
        } else if (found.empty()) {
            eng::log::Warning("There is no " + eng::TypeNameOf<T>() + " in the scene.");
            return nullptr;
        }
        _instance = found.front();
        return found.front();
    }

    void OnAppQuit() override { _instance.reset(); }

private:
    static std::vector<T*>& scratch() {
        static std::vector<T*> v;
        return v;
    }
    static inline eng::Ref<T> _instance;
};

}  // namespace Quorin
