// The guard around every hook, routine step, tween callback and event: an exception is logged
// as "Error in <Type>.<hook> on '<object path>': <what>" and the frame goes on (all but an
// allocation failure, which ends the run).
#pragma once

#include <exception>
#include <new>
#include <string_view>

namespace eng {

class Component;

/// Logs a fault caught in `hook` of component `c` (c may be null for engine-level callbacks).
void ReportFault(const Component* c, std::string_view hook, const std::exception* e);

/// Running out of memory is no fault of the scene: std::bad_alloc goes on up, so the run ends
/// instead of going on with half-made objects.
template <class F>
inline bool Guarded(const Component* c, std::string_view hook, F&& f) {
    try {
        f();
        return true;
    } catch (const std::bad_alloc&) {
        throw;
    } catch (const std::exception& e) {
        ReportFault(c, hook, &e);
    } catch (...) {
        ReportFault(c, hook, nullptr);
    }
    return false;
}

}  // namespace eng
