// The guard around every hook, routine step, tween callback and event: an exception is logged
// as "Error in <Type>.<hook> on '<object path>': <what>" and the frame goes on.
#pragma once

#include <exception>
#include <string_view>

namespace eng {

class Component;

/// Logs a fault caught in `hook` of component `c` (c may be null for engine-level callbacks).
void ReportFault(const Component* c, std::string_view hook, const std::exception* e);

template <class F>
inline bool Guarded(const Component* c, std::string_view hook, F&& f) {
    try {
        f();
        return true;
    } catch (const std::exception& e) {
        ReportFault(c, hook, &e);
    } catch (...) {
        ReportFault(c, hook, nullptr);
    }
    return false;
}

}  // namespace eng
