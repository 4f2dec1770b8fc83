// Makes the camera rig's components loadable from scene files.
#pragma once

/// Registers the camera rig's components with the content module's reflection. Safe to call
/// more than once.
void RegisterCameraTypes();
/// Registers CameraFraming, the part of the rig that reads the level, the player and the HUD
/// (built with the game, not with the rig alone).
void RegisterCameraFramingTypes();
