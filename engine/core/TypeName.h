// Readable type names ("GameController", not a mangled name), for logs and reflection.
#pragma once

#include <string>
#include <typeinfo>

namespace eng {

/// The unqualified name of a type: namespaces and template arguments' namespaces stripped.
std::string ReadableTypeName(const std::type_info& type);

template <class T>
const std::string& TypeNameOf() {
    static const std::string name = ReadableTypeName(typeid(T));
    return name;
}

}  // namespace eng
