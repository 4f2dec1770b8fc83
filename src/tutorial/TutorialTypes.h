// Reflection of the tutorial and the prompts for scene files.
#pragma once

/// Registers the tutorial, its manager and level targets, the tap-to-play prompt, the pulsing
/// world text and the game-state event with their file field names. Safe to call again.
void RegisterTutorialTypes();
