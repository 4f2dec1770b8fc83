// Asset paths: relative to the asset root, '/' separated, never leaving the root.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace eng::content {

/// The normal form of an asset path ("prefabs/./a//b.json" -> "prefabs/a/b.json"). Throws
/// ContentError (message without a file) for empty or absolute paths and '..' components.
std::string NormalizeAssetPath(std::string_view path);

/// The file of an asset path under root. Also refuses paths that lead out of the root through a
/// symbolic link. Throws ContentError.
std::filesystem::path ConfinePath(const std::filesystem::path& root, std::string_view path);

}  // namespace eng::content
