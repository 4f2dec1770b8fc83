// Counts heap allocations made by this thread, to prove that hot paths allocate nothing.
//
//   mh::AllocCounter count;
//   world.Step(10);
//   EXPECT_EQ(count.allocations(), 0);
#pragma once

#include <cstdint>

namespace mh {

/// Allocations (operator new, malloc through new) on this thread since start.
uint64_t ThreadAllocations();

class AllocCounter {
public:
    AllocCounter() : start_(ThreadAllocations()) {}
    uint64_t allocations() const { return ThreadAllocations() - start_; }
    void Reset() { start_ = ThreadAllocations(); }

private:
    uint64_t start_;
};

}  // namespace mh
