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

#include <BulletCollision/CollisionDispatch/btDefaultCollisionConfiguration.h>

namespace eng::physics {

/// Pool sizes of a world's collision configuration. Bullet's defaults (4096 contact manifolds
/// and as many pair algorithms, 4.4 MB made and cleared with every world) are sized for scenes
/// far larger than a level, which keeps at most a few dozen of each; a pool that runs out
/// takes further blocks through the allocator below, so the size is a memory choice only.
inline btDefaultCollisionConstructionInfo PoolSizes() {
    btDefaultCollisionConstructionInfo info;
    info.m_defaultMaxPersistentManifoldPoolSize = 256;
    info.m_defaultMaxCollisionAlgorithmPoolSize = 256;
    return info;
}

struct BulletMemoryStats {
    uint64_t requests = 0;        ///< blocks Bullet asked for
    uint64_t heapAllocations = 0; ///< of those, the ones that had to come from the heap
    uint64_t bytesKept = 0;       ///< bytes held in the free lists for reuse
};

/// Counts since the program started (single-threaded, like Bullet here).
BulletMemoryStats BulletMemory();

}  // namespace eng::physics
