// Makes the game's components, records and enumerations loadable from scene and prefab files.
#pragma once

namespace app {

/// The game's own types (idempotent).
void RegisterGameTypes();

}  // namespace app
