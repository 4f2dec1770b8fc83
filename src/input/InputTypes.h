// Reflection of the pointer listeners and input aids for scene files.
#pragma once

/// Registers the 3D button and its pointer input, the hand cursor, the tap counter and its
/// readout, the virtual joystick and the input blocker with their file field names. Safe to
/// call again.
void RegisterInputTypes();
