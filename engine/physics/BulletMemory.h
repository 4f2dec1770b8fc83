// Bullet's memory: every block Bullet asks for goes through the physics module's allocator,
// which keeps freed small blocks by size and hands them out again. Bullet asks for memory in
// the middle of a step now and then (a compound body meeting a new neighbour makes arrays for
// its child pairs; a layer change re-creates a broad-phase proxy); with the blocks recycled,
// such steps take nothing from the heap once the level has warmed up.
//
// Installed before main (before any Bullet object exists) in every program that links the
// physics module; do not install another allocator with btAlignedAllocSetCustom*.
#pragma once

#include <cstdint>

namespace eng::physics {

struct BulletMemoryStats {
    uint64_t requests = 0;        ///< blocks Bullet asked for
    uint64_t heapAllocations = 0; ///< of those, the ones that had to come from the heap
    uint64_t bytesKept = 0;       ///< bytes held in the free lists for reuse
};

/// Counts since the program started (single-threaded, like Bullet here).
BulletMemoryStats BulletMemory();

}  // namespace eng::physics
