// The screen a window shows when the game cannot start its level: what went wrong, in words,
// instead of an empty scene.
#pragma once

#include <string>

namespace eng {
class Engine;
}

namespace app {

/// Replaces the loaded scene with the error screen showing `message` (one line, wrapped).
void ShowErrorScreen(eng::Engine& engine, const std::string& message);

}  // namespace app
