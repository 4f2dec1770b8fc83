// Reflection of the HUD's progress bar, sub-level counter and pause menu for scene files.
#pragma once

/// Registers the level bar, its sub-goal marks and the component filling it, the sub-level
/// counter and the pause menu with their file field names. Safe to call again.
void RegisterHudTypes();
