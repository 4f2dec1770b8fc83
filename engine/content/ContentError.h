// The one error type of content loading: a message naming the file, the place in it and what was
// expected ("assets/levels/level03.json: /levelPrefab: no asset 'prefabs/lvl3.prefab.json'").
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace eng::content {

class ContentError : public std::runtime_error {
  public:
    explicit ContentError(const std::string& message) : std::runtime_error(message) {}
};

/// The exception in flight (inside a catch) as a ContentError "<file>: <pointer>: <what>": JSON
/// library faults, allocation failures and other exceptions a loader let through become the
/// ordinary content error. A ContentError is returned as it is.
ContentError ForeignAsContentError(const std::string& file, const std::string& pointer);

/// " (did you mean 'x'?)" for the closest candidate within a small edit distance, else "".
std::string DidYouMean(std::string_view name, const std::vector<std::string>& candidates);

/// Edit distance (insertions, deletions, substitutions; case counts).
size_t EditDistance(std::string_view a, std::string_view b);

}  // namespace eng::content
