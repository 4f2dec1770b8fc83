// JSON documents of content files: parsing with line and column in syntax errors, and the JSON
// pointers ("/objects/3/components/0") that content errors name.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace eng::content {

using Json = nlohmann::json;

/// Parses a whole document. Throws ContentError "<file>:<line>:<column>: <what>" on bad syntax
/// or nesting deeper than kMaxJsonDepth.
Json ParseJson(std::string_view text, const std::string& file);

/// Line and column (both from 1) of a byte offset in text.
void LineColumn(std::string_view text, size_t offset, size_t& line, size_t& column);

/// A JSON pointer token with '~' and '/' escaped.
std::string EscapePointerToken(std::string_view key);

/// "a string", "a number", ... for messages.
std::string DescribeJsonType(const Json& j);

/// A value as messages show it: the JSON text of a number, string, bool or null, and "an
/// array" or "an object" for the rest (printing those could take unbounded time and stack).
std::string ShortJson(const Json& j);

/// Documents nest at most this deep; deeper ones are refused before they are read.
inline constexpr size_t kMaxJsonDepth = 256;

}  // namespace eng::content
