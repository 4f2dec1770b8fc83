// Paths into the source tree, so that a test finds the shipped assets and its fixtures whether it
// runs from the project root (as ctest starts it), its build folder or anywhere else.
//
//   auto atlas = SpriteAtlas::Load(mh::SourcePath("assets/sprites/ui.atlas.json"));
#pragma once

#include <string>
#include <string_view>

namespace mh {

/// The absolute path of `relative` (a path from the project root).
inline std::string SourcePath(std::string_view relative) {
    return std::string(MH_SOURCE_DIR) + "/" + std::string(relative);
}

}  // namespace mh
