// The game's own rules for content, which `magnethop check` applies beyond the file format and
// a run applies to the level it starts: what the game needs to build and play a level.
#pragma once

#include <string>

namespace eng {
class GameObject;
}

namespace app {

/// Adds the rules to the content check (idempotent).
void RegisterContentRules();

/// What a level template lacks for the game to play it, or "" when nothing: a child
/// "Ragdoll" with a "Head" for the camera.
std::string LevelTemplateProblem(const eng::GameObject& levelRoot);

}  // namespace app
