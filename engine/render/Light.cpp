// The scene's sun.
#include "render/Light.h"

#include <vector>

#include "core/Engine.h"

namespace eng {

// Yields the first light the current engine finds, or nullptr when there is no engine or light.
Light* Light::main() {
    Engine* engine = Engine::TryCurrent();
    if (!engine) return nullptr;
    static std::vector<Light*> found;
    engine->FindObjectsOfType(found);
    return found.empty() ? nullptr : found.front();
}

}  // namespace eng
