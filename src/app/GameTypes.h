// Makes the game's components, records and enumerations loadable from scene and prefab files.
#pragma once

namespace app {

/// The game's own types (idempotent).
void RegisterGameTypes();
/// Every type of the engine's modules and of the game (idempotent).
void RegisterAllTypes();

}  // namespace app
