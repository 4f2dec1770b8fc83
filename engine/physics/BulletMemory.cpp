// The allocator behind Bullet: size classes of 16 bytes to 64 KB with free lists; larger or
// over-aligned blocks go straight to the heap and back.
#include "physics/BulletMemory.h"

#include <LinearMath/btAlignedAllocator.h>

#include <cstddef>
#include <cstdlib>
#include <new>
#include <vector>

namespace eng::physics {
namespace {

constexpr size_t kSmallest = 16;
constexpr int kClasses = 13;  // 16 B .. 64 KB
constexpr size_t kLargest = kSmallest << (kClasses - 1);
constexpr uint32_t kDirect = 0xffffffffu;

// Sits just before every block Bullet gets: which list the block goes back to.
struct alignas(16) Header {
    uint32_t sizeClass;
    void* raw;  // what malloc returned
};
static_assert(sizeof(Header) == 16);

struct FreeBlock {
    FreeBlock* next;
};

FreeBlock* gFree[kClasses] = {};
BulletMemoryStats gStats;

int ClassOf(size_t size) {
    int c = 0;
    for (size_t s = kSmallest; s < size; s <<= 1) ++c;
    return c;
}

void* Allocate(size_t size, int alignment) {
    ++gStats.requests;
    if (alignment <= 16 && size <= kLargest) {
        const int c = ClassOf(size);
        if (FreeBlock* b = gFree[c]) {
            gFree[c] = b->next;
            gStats.bytesKept -= kSmallest << c;
            return b;
        }
        ++gStats.heapAllocations;
        auto* raw = static_cast<char*>(std::malloc(sizeof(Header) + (kSmallest << c)));
        if (!raw) throw std::bad_alloc();  // Bullet would write through a null block
        auto* h = reinterpret_cast<Header*>(raw);
        h->sizeClass = static_cast<uint32_t>(c);
        h->raw = raw;
        return raw + sizeof(Header);
    }
    ++gStats.heapAllocations;
    const size_t align = alignment > 16 ? static_cast<size_t>(alignment) : 16;
    auto* raw = static_cast<char*>(std::malloc(size + align + sizeof(Header)));
    if (!raw) throw std::bad_alloc();  // Bullet would write through a null block
    const uintptr_t at = (reinterpret_cast<uintptr_t>(raw) + sizeof(Header) + align - 1) &
                         ~static_cast<uintptr_t>(align - 1);
    auto* h = reinterpret_cast<Header*>(at - sizeof(Header));
    h->sizeClass = kDirect;
    h->raw = raw;
    return reinterpret_cast<void*>(at);
}

void Free(void* p) {
    if (!p) return;
    auto* h = reinterpret_cast<Header*>(static_cast<char*>(p) - sizeof(Header));
    if (h->sizeClass == kDirect) {
        std::free(h->raw);
        return;
    }
    auto* b = static_cast<FreeBlock*>(p);
    b->next = gFree[h->sizeClass];
    gFree[h->sizeClass] = b;
    gStats.bytesKept += kSmallest << h->sizeClass;
}

// Before main: no Bullet object may exist yet, or a block would go back to the wrong heap.
// Blocks are made at once for what Bullet asks for in a level's first steps of its kind: small
// ones for new pairs and proxies, a few large ones for the arrays it grows as more pairs and
// contacts appear (about 0.8 MB in all).
constexpr int kSmallClasses = 7;  // 16 B .. 1 KB
constexpr int kSmallBlocks = 128;
constexpr int kLargeBlocks = 4;   // 2 KB .. 64 KB
void Warm(int sizeClass, int count) {
    std::vector<void*> blocks(static_cast<size_t>(count));
    for (void*& b : blocks) b = Allocate(kSmallest << sizeClass, 16);
    for (void* b : blocks) Free(b);
}
[[maybe_unused]] const bool kInstalled = [] {
    btAlignedAllocSetCustomAligned(&Allocate, &Free);
    for (int c = 0; c < kClasses; ++c) Warm(c, c < kSmallClasses ? kSmallBlocks : kLargeBlocks);
    gStats = BulletMemoryStats{0, 0, gStats.bytesKept};
    return true;
}();

}  // namespace

BulletMemoryStats BulletMemory() {
    return gStats;
}

}  // namespace eng::physics
