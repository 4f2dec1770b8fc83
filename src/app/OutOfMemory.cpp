#include "app/OutOfMemory.h"

#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <new>

namespace app {

namespace {

/// Room for the error paths once memory is gone: formatting a message, a log line, a report.
constexpr size_t kReserveBytes = size_t(4) << 20;
std::atomic<void*> gReserve{nullptr};
std::atomic<int64_t> gFailures{0};

void WriteAll(const char* text) {
    size_t left = std::strlen(text);
    while (left > 0) {
        const ssize_t n = ::write(STDERR_FILENO, text, left);
        if (n <= 0) return;
        text += n;
        left -= static_cast<size_t>(n);
    }
}

void OnAllocationFailure() {
    gFailures.fetch_add(1);
    // The first failure gets the reserve back and lets the allocation try again; later ones
    // fail as usual, with std::bad_alloc.
    if (void* reserve = gReserve.exchange(nullptr)) {
        std::free(reserve);
        return;
    }
    throw std::bad_alloc();
}

[[noreturn]] void OnTerminate() {
    bool outOfMemory = gFailures.load() > 0;
    if (std::exception_ptr e = std::current_exception()) {
        try {
            std::rethrow_exception(e);
        } catch (const std::bad_alloc&) {
            outOfMemory = true;
        } catch (const std::exception& ex) {
            if (!outOfMemory) {
                WriteAll("magnethop: fatal: ");
                WriteAll(ex.what());
                WriteAll("\n");
            }
        } catch (...) {
        }
    }
    if (outOfMemory) {
        WriteOutOfMemoryLine();
        ::_exit(1);
    }
    std::abort();
}

}  // namespace

void InstallOutOfMemoryHandling() {
    if (!gReserve.load()) {
        void* reserve = std::malloc(kReserveBytes);
        // Touched, so the reserve is really there to give back.
        if (reserve) std::memset(reserve, 0, kReserveBytes);
        gReserve.store(reserve);
    }
    std::set_new_handler(&OnAllocationFailure);
    std::set_terminate(&OnTerminate);
}

int64_t AllocationFailures() {
    return gFailures.load();
}

#ifndef __EMSCRIPTEN__
namespace {
// Before any other static object of the program is made: those can fail to allocate too. (The
// browser grows its memory on demand and ends a page that cannot, so it keeps no reserve.)
[[gnu::constructor(101)]] void InstallEarly() {
    InstallOutOfMemoryHandling();
}
}  // namespace
#endif

void WriteOutOfMemoryLine() {
    WriteAll("magnethop: ");
    WriteAll(kOutOfMemory);
    WriteAll("\n");
}

}  // namespace app
