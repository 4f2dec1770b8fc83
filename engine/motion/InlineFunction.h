// InlineFunction: a std::function-like callable that keeps captures of up to 64 bytes inside
// itself, so pooled tweens can store their callbacks without touching the heap.
#pragma once

#include <cstddef>
#include <new>
#include <type_traits>
#include <utility>

namespace eng {

// Stores one callable of any type behind a table of function pointers made for that type, either
// in an internal buffer or in a heap object. Assign chooses the place at compile time and sets the
// table pointer; calls, moves and destruction then go through the table. A null table pointer
// means empty, and a set heap pointer means the buffer holds nothing. The type is move-only, and a
// moved-from object is left empty.
template <class Signature, size_t Capacity = 64>
class InlineFunction;

template <class R, class... Args, size_t Capacity>
class InlineFunction<R(Args...), Capacity> {
  public:
    InlineFunction() = default;
    InlineFunction(std::nullptr_t) {}
    template <class F, class = std::enable_if_t<!std::is_same_v<std::decay_t<F>, InlineFunction>>>
    InlineFunction(F&& f) {
        Assign(std::forward<F>(f));
    }
    InlineFunction(const InlineFunction&) = delete;
    InlineFunction& operator=(const InlineFunction&) = delete;
    InlineFunction(InlineFunction&& o) noexcept { MoveFrom(o); }
    InlineFunction& operator=(InlineFunction&& o) noexcept {
        if (this != &o) {
            Reset();
            MoveFrom(o);
        }
        return *this;
    }
    ~InlineFunction() { Reset(); }

    template <class F, class = std::enable_if_t<!std::is_same_v<std::decay_t<F>, InlineFunction>>>
    InlineFunction& operator=(F&& f) {
        Reset();
        Assign(std::forward<F>(f));
        return *this;
    }
    InlineFunction& operator=(std::nullptr_t) {
        Reset();
        return *this;
    }

    explicit operator bool() const { return ops_ != nullptr; }
    // The function must not be empty here: ops_ is dereferenced without a check, so callers test
    // with bool first.
    R operator()(Args... args) const { return ops_->call(Target(), std::forward<Args>(args)...); }

    void Reset() {
        if (ops_) ops_->destroy(storage_, heap_);
        ops_ = nullptr;
        heap_ = nullptr;
    }

    /// True when a callable of type F is stored without a heap allocation.
    template <class F>
    static constexpr bool kFitsInline =
        sizeof(F) <= Capacity &&
        alignof(F) <= alignof(std::max_align_t) && std::is_nothrow_move_constructible_v<F>;

  private:
    struct Ops {
        R (*call)(void*, Args&&...);
        void (*destroy)(void* storage, void* heap);
        void (*move)(void* dstStorage, void* srcStorage);  // inline storage only
    };

    // Casts const away so that a const function can still run a callable that changes its own
    // captures.
    void* Target() const { return heap_ ? heap_ : const_cast<unsigned char*>(storage_); }

    template <class F>
    void Assign(F&& f) {
        using T = std::decay_t<F>;
        // A null function pointer leaves the object empty, so the bool test reports it instead of
        // a later call jumping to null.
        if constexpr (std::is_pointer_v<T> || std::is_member_pointer_v<T>) {
            if (!f) return;
        }
        static const Ops ops = {
            [](void* p, Args&&... args) -> R {
                return (*static_cast<T*>(p))(std::forward<Args>(args)...);
            },
            [](void* storage, void* heap) {
                if (heap)
                    delete static_cast<T*>(heap);
                else
                    static_cast<T*>(storage)->~T();
            },
            [](void* dst, void* src) {
                new (dst) T(std::move(*static_cast<T*>(src)));
                static_cast<T*>(src)->~T();
            },
        };
        if constexpr (kFitsInline<T>)
            new (storage_) T(std::forward<F>(f));
        else
            heap_ = new T(std::forward<F>(f));
        // Set last: if the constructor of T throws, the object still reads as empty and Reset will
        // not destroy something that was never built.
        ops_ = &ops;
    }

    // Expects this object to be empty, since it overwrites the pointers without destroying
    // anything. A heap callable just changes owner; an inline one is moved across and its source
    // destroyed, so clearing the pointers of o is enough.
    void MoveFrom(InlineFunction& o) {
        ops_ = o.ops_;
        heap_ = o.heap_;
        if (ops_ && !heap_) ops_->move(storage_, o.storage_);
        o.ops_ = nullptr;
        o.heap_ = nullptr;
    }

    alignas(std::max_align_t) unsigned char storage_[Capacity];
    const Ops* ops_ = nullptr;
    void* heap_ = nullptr;
};

}  // namespace eng
