// The game's own rules for content, which `magnethop check` applies beyond the file format:
// what the game needs to build a level.
#pragma once

namespace app {

/// Adds the rules to the content check (idempotent).
void RegisterContentRules();

}  // namespace app
