// The boot scene: the first scene the application opens.
#pragma once

namespace app {

/// Makes the code-built scenes of the application known ("Boot").
void RegisterBootScene();

}  // namespace app
