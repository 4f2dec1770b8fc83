// Reflection of the debug and scene aids, jiggle bones and prop drawers for scene files.
#pragma once

/// Registers the components of this folder with their file field names. Safe to call again.
void RegisterAidsTypes();
