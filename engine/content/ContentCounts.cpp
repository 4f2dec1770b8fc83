/*
 * Keeps a process-wide table of cost functions by name and runs them over an object tree to add up
 * what its components use.
 */
#include "content/ContentCounts.h"

#include <map>

#include "core/GameObject.h"
#include "core/Transform.h"

namespace eng::content {

namespace {
std::map<std::string, ComponentCost>& Costs() {
    static std::map<std::string, ComponentCost> costs;
    return costs;
}
}  // namespace

void AddComponentCost(const std::string& name, ComponentCost cost) {
    Costs()[name] = std::move(cost);
}

void CountCosts(const GameObject& root, ContentCounts& counts) {
    // Each cost function sees each component that is not destroyed, whatever its type, so it must
    // itself pick out the ones it counts.
    for (const auto& c : root.components())
        if (!c->isDestroyed())
            for (const auto& [name, cost] : Costs()) cost(*c, counts);
    for (const Transform* child : root.transform().children())
        CountCosts(child->gameObject(), counts);
}

}  // namespace eng::content
