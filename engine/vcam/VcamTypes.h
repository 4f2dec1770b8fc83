// Makes the virtual-camera types loadable from scene and prefab files.
#pragma once

namespace eng::vcam {

/// Registers every virtual-camera component, record and enumeration with the content module's
/// reflection under its type name. Safe to call more than once.
void RegisterVcamTypes();

}  // namespace eng::vcam
