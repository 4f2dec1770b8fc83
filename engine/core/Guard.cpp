/*
 * Turns a caught exception into one error line; without a component the type reads "Engine" and
 * the path is empty.
 */
#include "core/Guard.h"

#include "core/Component.h"
#include "core/GameObject.h"
#include "core/Log.h"

namespace eng {

void ReportFault(const Component* c, std::string_view hook, const std::exception* e) {
    std::string type = c ? c->TypeName() : std::string("Engine");
    std::string path = c && c->owner() ? c->owner()->Path() : std::string();
    log::Error(fmt::format("Error in {}.{} on '{}': {}", type, hook, path,
                           e ? e->what() : "unknown exception"));
}

}  // namespace eng
