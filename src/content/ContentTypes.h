// Registers the game's level records for files: LevelData (levels/), ColorSet (colorsets/),
// MaterialSet (materialsets/) and ColorPair.
#pragma once

namespace eng {
void RegisterContentTypes();
}
