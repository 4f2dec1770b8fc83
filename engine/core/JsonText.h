#pragma once
// JSON text written by hand where a frame or a writer thread must not allocate a document.
#include <string>
#include <string_view>

namespace eng {

/// Appends `s` as a JSON string, quoted, escaped as the JSON library writes it (quotes,
/// backslashes, \b \f \n \r \t, other control characters as \u00XX; the rest as it is).
void AppendJsonString(std::string& out, std::string_view s);

}  // namespace eng
