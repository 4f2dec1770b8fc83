// Makes the camera rig's components loadable from scene files.
#pragma once

/// Registers the camera rig's components with the content module's reflection. Safe to call
/// more than once.
void RegisterCameraTypes();
