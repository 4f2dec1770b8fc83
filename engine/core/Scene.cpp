/*
 * Looks up objects by path and keeps the process-wide registry of scene builders and the fallback
 * loader. The registry only stores and hands out these functions; Load passes the name to the
 * current engine as a request. Load, Active, Persistent and SurviveLoads all go through
 * Engine::Current().
 */
#include "core/Scene.h"

#include "core/Engine.h"
#include "core/GameObject.h"

namespace eng {

Scene::~Scene() = default;

GameObject* Scene::Find(const std::string& path) const {
    size_t slash = path.find('/');
    std::string rootName = path.substr(0, slash);
    for (Transform* r : roots_) {
        if (r->gameObject().name() != rootName) continue;
        if (slash == std::string::npos) return &r->gameObject();
        // "Canvas/TopBar" splits into root "Canvas" and rest "TopBar". When the rest is not found,
        // the loop goes on, since a later root may share the name.
        if (Transform* t = r->Find(std::string_view(path).substr(slash + 1))) return &t->gameObject();
    }
    return nullptr;
}

namespace scenes {
namespace {
Registry& registry() {
    static Registry r;
    return r;
}
}  // namespace

void Register(const std::string& name, Builder builder) {
    registry().builders[name] = std::move(builder);
}

bool IsRegistered(const std::string& name) { return registry().builders.count(name) > 0; }

void Unregister(const std::string& name) { registry().builders.erase(name); }

void SetLoader(Loader loader) { registry().loader = std::move(loader); }

// The pointer refers into the map, so it dangles once that name is unregistered or the registry is
// restored.
const Builder* FindBuilder(const std::string& name) {
    auto it = registry().builders.find(name);
    return it == registry().builders.end() ? nullptr : &it->second;
}

const Loader* GetLoader() { return registry().loader ? &registry().loader : nullptr; }

Registry SaveRegistry() { return registry(); }

void RestoreRegistry(Registry saved) { registry() = std::move(saved); }

void Load(const std::string& name) { Engine::Current().RequestLoad(name); }
Scene& Active() { return Engine::Current().activeScene(); }
Scene& Persistent() { return Engine::Current().persistentScene(); }

void SurviveLoads(GameObject& object) {
    Engine& e = Engine::Current();
    GameObject& root = object.transform().root().gameObject();
    // The whole root moves, not just the object given; a root already in the persistent scene is
    // left alone, so repeated calls are harmless.
    if (root.scene() != &e.persistentScene()) e.MoveToScene(root, e.persistentScene());
}

}  // namespace scenes
}  // namespace eng
