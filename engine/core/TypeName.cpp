/*
 * Turns a compiler's type name into a short one by demangling it and cutting the qualifiers,
 * falling back to the raw name when demangling fails.
 */
#include "core/TypeName.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>

namespace eng {

std::string ReadableTypeName(const std::type_info& type) {
    int status = 0;
    // __cxa_demangle returns a malloc'ed buffer, so it must be released with free, not delete.
    std::unique_ptr<char, void (*)(void*)> demangled(
        abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
    std::string full = status == 0 && demangled ? demangled.get() : type.name();
    // Removed first, as the scan below would keep the bracketed text: ")" ends a word. The 23 is
    // the length of the search string.
    for (size_t at; (at = full.find("(anonymous namespace)::")) != std::string::npos;)
        full.erase(at, 23);
    // Drop every "ns::" qualifier, inside template arguments too.
    std::string out;
    out.reserve(full.size());
    // wordStart marks where the current identifier begins in out, and "::" cuts back to it:
    // "eng::Foo<eng::Bar>" becomes "Foo<Bar>".
    size_t wordStart = 0;
    for (size_t i = 0; i < full.size(); ++i) {
        char c = full[i];
        if (c == ':' && i + 1 < full.size() && full[i + 1] == ':') {
            out.resize(wordStart);
            ++i;
            continue;
        }
        out.push_back(c);
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_')) wordStart = out.size();
    }
    return out;
}

}  // namespace eng
