/*
 * Registers a scene built in code: one object carrying the AppController component.
 */
#include "app/Boot.h"

#include "app/AppController.h"

namespace app {

void RegisterBootScene() {
    eng::scenes::Register("Boot", [] {
        eng::CreateGameObject("AppController").AddComponent<AppController>();
    });
}

}  // namespace app
