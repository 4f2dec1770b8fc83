// Multi-frame routines as C++20 coroutines:
//
//   eng::Routine Blink() { while (true) { co_await eng::Wait(0.5f); Toggle(); } }
//   StartRoutine(Blink());
//
// A routine runs at once up to its first co_await, then resumes between frames (after every
// Update, before tweens). It belongs to the component that started it and ends with it.
// Frames come from a pool, so starting a routine in play allocates nothing once warm.
#pragma once

#include <cstddef>
#include <cstdint>
#include <exception>

#include "core/Coroutine.h"

namespace eng {

/// Identifies a started routine; stays safe to use after the routine ended.
struct RoutineId {
    uint64_t value = 0;
    explicit operator bool() const { return value != 0; }
    bool operator==(const RoutineId&) const = default;
};

class Routine {
public:
    struct promise_type {
        /// Seconds of game time still to wait; negative: not waiting on time.
        double waitRemaining = -1.0;
        /// Frame number at which the current wait began (a wait never ends in that frame).
        int64_t waitFrame = 0;

        static void* operator new(std::size_t size);
        static void operator delete(void* p, std::size_t size) noexcept;

        Routine get_return_object() {
            return Routine(coro::coroutine_handle<promise_type>::from_promise(*this));
        }
        coro::suspend_always initial_suspend() noexcept { return {}; }
        coro::suspend_always final_suspend() noexcept { return {}; }
        void return_void() noexcept {}
        /// Rethrown to the scheduler, which logs it through the guard and ends the routine.
        void unhandled_exception() { throw; }
    };
    using Handle = coro::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : handle_(h) {}
    Routine(Routine&& o) noexcept : handle_(o.handle_) { o.handle_ = {}; }
    Routine& operator=(Routine&& o) noexcept;
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine();

    /// Gives up ownership of the frame (to the scheduler).
    Handle Release() {
        Handle h = handle_;
        handle_ = {};
        return h;
    }

private:
    Handle handle_;
};

/// Suspends the routine for `seconds` of game time (at least until the next frame).
struct Wait {
    float seconds;
    explicit Wait(float s) : seconds(s) {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept;
    void await_resume() const noexcept {}
};

/// Suspends the routine until the next frame's routine pass.
struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept;
    void await_resume() const noexcept {}
};

/// Number of routine frames taken from the pool's free lists vs. fresh allocations (tests).
struct RoutinePoolStats {
    uint64_t reused = 0;
    uint64_t allocated = 0;
};
RoutinePoolStats GetRoutinePoolStats();

}  // namespace eng
