// What a content file asks of the engine, counted against the budgets (core/Budgets.h): its
// objects, components, colliders and particles (every nested prefab copy included) and how
// deep its prefabs nest. Modules say what their components cost (a collider, particles) with
// AddComponentCost; the loader counts every file it builds.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace eng {
class Component;
class GameObject;
}  // namespace eng

namespace eng::content {

struct ContentCounts {
    int64_t objects = 0;
    int64_t components = 0;  ///< transforms included
    int64_t colliders = 0;
    int64_t particles = 0;  ///< the most particles its systems may keep alive at once
    int depth = 0;          ///< 1 for a prefab without nested prefabs; a scene's deepest prefab
};

/// What one component adds to its file's counts beyond being a component (a collider adds one
/// collider, a particle system its maxParticles). Registering a name again replaces it.
using ComponentCost = std::function<void(const Component&, ContentCounts&)>;
void AddComponentCost(const std::string& name, ComponentCost cost);

/// Adds the colliders and particles of every component in the tree under root (inactive
/// objects and disabled components too: they may be switched on).
void CountCosts(const GameObject& root, ContentCounts& counts);

}  // namespace eng::content
