// The camera rule of `magnethop check`: every level of the list, opened headless as a player
// would meet it, has a camera that follows the ragdoll. A level whose camera follows nothing (no
// camera, no target, or a target that stays behind while the ragdoll moves on) is refused.
#pragma once

#include <string>
#include <vector>

namespace app {

/// Opens every level of the game controller's list headless at 540x960: while it waits for
/// the first tap, every camera of the CameraController follows the ragdoll's head; through the
/// first hop (a tap at 1 s, then 1.5 s), the head stays in view. One line a problem, naming the
/// level; empty when there is none. `levels` (when given) gets the number of levels played.
std::vector<std::string> CameraProblems(const std::string& assetRoot, size_t* levels = nullptr);

}  // namespace app
