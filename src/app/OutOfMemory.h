// Running out of memory ends the process with exit code 1 and one line on stderr, never with
// an abort: a reserve is given back on the first failed allocation so that the error paths
// (a log line, the last line of a run) still have room, every later failure throws
// std::bad_alloc as usual, and an allocation failure that ends in std::terminate (thrown out
// of a destructor or a noexcept function) still exits 1 with the same line.
#pragma once

#include <cstdint>

namespace app {

/// Sets the new-handler and the terminate handler, and takes the reserve. Once, first in main.
void InstallOutOfMemoryHandling();

/// Allocations that failed so far (any at all means the run cannot be trusted to be complete).
int64_t AllocationFailures();

/// The line a run that ran out of memory ends with (without "magnethop: ").
inline constexpr const char* kOutOfMemory =
    "out of memory: an allocation failed; the run needs more memory than it may use";

/// Writes "magnethop: <kOutOfMemory>" to stderr with nothing but a system call.
void WriteOutOfMemoryLine();

}  // namespace app
