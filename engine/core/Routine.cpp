#include "core/Routine.h"

#include <new>
#include <vector>

#include "core/Engine.h"

namespace eng {
namespace {

// Free lists of coroutine frames by size class (powers of two from 64 bytes to 8 KiB).
constexpr int kClasses = 8;
constexpr std::size_t kMinClass = 64;

// Frames made up front per class, for the small routines a level starts in play (waits of a
// few lines): routines running at once in play then take frames made here.
constexpr int kWarmClasses = kClasses;  // 64 B .. 8 KiB
constexpr size_t kWarmFrames = 16;

struct Pool {
    std::vector<void*> free[kClasses];
    size_t made[kClasses] = {};  // frames made per class: the free lists have room for all
    RoutinePoolStats stats;
    Pool() {
        for (int c = 0; c < kWarmClasses; ++c) {
            free[c].reserve(2 * kWarmFrames);
            for (size_t i = 0; i < kWarmFrames; ++i) free[c].push_back(::operator new(kMinClass << c));
            made[c] = kWarmFrames;
        }
    }
    ~Pool() {
        for (auto& list : free)
            for (void* p : list) ::operator delete(p);
    }
};

Pool& pool() {
    static Pool p;
    return p;
}

int ClassOf(std::size_t size) {
    std::size_t cap = kMinClass;
    for (int c = 0; c < kClasses; ++c, cap <<= 1)
        if (size <= cap) return c;
    return -1;
}

}  // namespace

void* Routine::promise_type::operator new(std::size_t size) {
    int c = ClassOf(size);
    Pool& p = pool();
    if (c < 0) {
        ++p.stats.allocated;
        return ::operator new(size);
    }
    if (!p.free[c].empty()) {
        void* mem = p.free[c].back();
        p.free[c].pop_back();
        ++p.stats.reused;
        return mem;
    }
    ++p.stats.allocated;
    if (++p.made[c] > p.free[c].capacity()) p.free[c].reserve(2 * p.made[c]);
    return ::operator new(kMinClass << c);
}

void Routine::promise_type::operator delete(void* mem, std::size_t size) noexcept {
    int c = ClassOf(size);
    if (c < 0) {
        ::operator delete(mem);
        return;
    }
    try {
        pool().free[c].push_back(mem);
    } catch (...) {
        ::operator delete(mem);
    }
}

Routine& Routine::operator=(Routine&& o) noexcept {
    if (this != &o) {
        if (handle_) handle_.destroy();
        handle_ = o.handle_;
        o.handle_ = {};
    }
    return *this;
}

Routine::~Routine() {
    if (handle_) handle_.destroy();
}

static int64_t CurrentFrame() {
    Engine* e = Engine::TryCurrent();
    return e ? e->time().frameCount : 0;
}

void Wait::await_suspend(Routine::Handle h) const noexcept {
    h.promise().waitRemaining = seconds > 0.0f ? seconds : 0.0;
    h.promise().waitFrame = CurrentFrame();
}

void NextFrame::await_suspend(Routine::Handle h) const noexcept {
    h.promise().waitRemaining = -1.0;
    h.promise().waitFrame = CurrentFrame();
}

RoutinePoolStats GetRoutinePoolStats() { return pool().stats; }

}  // namespace eng
