// Scene values are trusted: a missing one stops the operation where it is needed, and the
// engine's guard logs what was missing with the object's path.
#pragma once

#include <string>

#include "core/Handle.h"

namespace util {

template <class T>
T& Need(T* value, const char* what) {
    if (!value) throw eng::MissingReference(std::string("missing ") + what);
    return *value;
}

}  // namespace util
