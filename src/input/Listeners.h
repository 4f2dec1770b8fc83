// An ordered list of callbacks that can also remove the latest entry of a given callback.
#pragma once

#include <array>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

namespace inputhub {

template <class... Args>
class Listeners {
public:
    using Fn = std::function<void(Args...)>;

    /// Adds a member function of obj; the pair identifies the entry for Remove.
    template <class C>
    void Add(C* obj, void (C::*method)(Args...)) {
        entries_.push_back({obj, KeyOf(method), std::make_shared<const Fn>(
                                                    [obj, method](Args... a) { (obj->*method)(a...); })});
        dispatching_.reserve(entries_.capacity());
    }
    template <class C>
    void Remove(C* obj, void (C::*method)(Args...)) {
        Key key = KeyOf(method);
        for (size_t i = entries_.size(); i-- > 0;)
            if (entries_[i].target == obj && entries_[i].method == key) {
                entries_.erase(entries_.begin() + static_cast<long>(i));
                return;
            }
    }
    /// Adds a free callback; it can only be removed with the same owner token.
    void Add(const void* owner, Fn fn) {
        entries_.push_back({owner, Key{}, std::make_shared<const Fn>(std::move(fn))});
        dispatching_.reserve(entries_.capacity());
    }

    bool empty() const { return entries_.empty(); }
    size_t size() const { return entries_.size(); }

    /// Calls the callbacks registered when the call began, in registration order.
    void Invoke(Args... args) {
        // Shared callables: the snapshot copies pointers, not the callables; it has room for
        // every entry (made when they were added), so a tap allocates nothing.
        dispatching_.assign(entries_.begin(), entries_.end());
        for (Entry& e : dispatching_) (*e.fn)(args...);
        dispatching_.clear();
    }

private:
    using Key = std::array<unsigned char, 16>;
    template <class M>
    static Key KeyOf(M method) {
        static_assert(sizeof(M) <= sizeof(Key));
        Key k{};
        std::memcpy(k.data(), &method, sizeof(M));
        return k;
    }
    struct Entry {
        const void* target;
        Key method;
        std::shared_ptr<const Fn> fn;
    };
    std::vector<Entry> entries_;
    std::vector<Entry> dispatching_;
};

}  // namespace inputhub
