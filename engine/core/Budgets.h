// Budgets: the most that content (scenes, prefabs, images, sounds a level author writes) may
// ask of the engine. Each is far above what the shipped game uses and low enough that a
// hostile or mistaken file is refused before the memory it asks for is taken. The content
// loader and `magnethop check` apply the same budgets, so the check refuses what the game
// would refuse. docs/content-format.md lists them with the shipped figures.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

namespace eng {

struct Budgets {
    /// Objects one copy of a template or a live object may make (Instantiate refuses more).
    int64_t objectsPerInstance = 20000;
    /// Objects a live scene may hold: an Instantiate that would pass it is refused.
    int64_t objectsPerScene = 100000;
    /// Objects one scene or prefab file builds, every nested prefab copy included.
    int64_t objectsPerFile = 50000;
    /// Objects in every prefab template loaded at once.
    int64_t objectsInPrefabs = 400000;
    /// Prefabs inside prefabs, the outermost counted (a prefab with no nested prefab is 1 deep).
    int prefabDepth = 16;
    /// Components one scene or prefab file builds (transforms included), nested copies included.
    int64_t componentsPerFile = 100000;
    /// Colliders one scene or prefab file builds, nested copies included.
    int64_t collidersPerFile = 5000;
    /// Particles one scene or prefab file may keep alive: the sum of its particle systems'
    /// maxParticles, nested copies included.
    int64_t particlesPerFile = 200000;
    /// Decoded pixels (4 bytes each) of every image loaded, in bytes.
    int64_t imageBytes = int64_t(256) << 20;
    /// Decoded samples (2 bytes each) of every sound loaded, in bytes.
    int64_t audioBytes = int64_t(128) << 20;
};

/// A budget a request would exceed: its message names the budget.
class BudgetExceeded : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

/// "at most 50,000 (budget objectsPerFile)": the end of every budget message.
std::string BudgetLimit(const char* budget, int64_t limit);
/// 1234567 -> "1,234,567".
std::string Thousands(int64_t n);

}  // namespace eng
