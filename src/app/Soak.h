// The soak: many level attempts in one process (replayed runs, random taps, retries, next
// levels), watching for attempts that never end and for memory that keeps growing.
#pragma once

#include <cstdint>
#include <string>

namespace app {

struct SoakOptions {
    int64_t attempts = 1000;
    uint32_t seed = 1;
    std::string assetRoot;  ///< empty: the shipped assets
};

/// Plays the attempts headless and prints progress every thousand attempts (attempts per
/// second, stuck attempts, resident memory). Returns 0, or 1 after a line saying why: a stuck
/// attempt, memory growth past the bound after warm-up, or a level that cannot start.
int RunSoak(const SoakOptions& options);

}  // namespace app
