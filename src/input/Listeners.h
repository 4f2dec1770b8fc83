// An ordered list of callbacks that can also remove the latest entry of a given callback.
// Listeners that are engine objects (components) are held weakly: once destroyed they are
// skipped and dropped, so a listener that outlives its registration never dangles.
#pragma once

#include <array>
#include <cstring>
#include <functional>
#include <memory>
#include <type_traits>
#include <vector>

#include "core/Component.h"
#include "core/Handle.h"

namespace inputhub {

template <class... Args>
class Listeners {
public:
    using Fn = std::function<void(Args...)>;

    /// Adds a member function of obj; the pair identifies the entry for Remove.
    template <class C>
    void Add(C* obj, void (C::*method)(Args...)) {
        if constexpr (std::is_base_of_v<eng::Object, C>) {
            eng::Ref<C> ref(obj);
            entries_.push_back({obj, KeyOf(method), ref.id(),
                                std::make_shared<const Fn>([ref, method](Args... a) {
                                    if (C* o = Live(ref)) (o->*method)(a...);
                                })});
        } else {
            entries_.push_back({obj, KeyOf(method), {}, std::make_shared<const Fn>([obj, method](Args... a) {
                                    (obj->*method)(a...);
                                })});
        }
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
    /// Adds a free callback; it can only be removed with the same owner token. The caller
    /// keeps whatever it captures alive for as long as the list may call it.
    void Add(const void* owner, Fn fn) {
        entries_.push_back({owner, Key{}, {}, std::make_shared<const Fn>(std::move(fn))});
        dispatching_.reserve(entries_.capacity());
    }

    bool empty() const { return entries_.empty(); }
    size_t size() const { return entries_.size(); }

    /// Calls the callbacks registered when the call began, in registration order; entries
    /// whose listener is gone are dropped first.
    void Invoke(Args... args) {
        std::erase_if(entries_, [](const Entry& e) {
            return e.listener.index != 0 && !eng::HandleTable::Resolve(e.listener);
        });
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
    /// The listener, or null once it is destroyed (or, for a component, being destroyed).
    template <class C>
    static C* Live(const eng::Ref<C>& ref) {
        C* o = ref.get();
        if constexpr (std::is_base_of_v<eng::Component, C>)
            if (o && o->isDestroyed()) return nullptr;
        return o;
    }
    struct Entry {
        const void* target;
        Key method;
        eng::HandleId listener;  ///< the listener object's handle; index 0 for plain callbacks
        std::shared_ptr<const Fn> fn;
    };
    std::vector<Entry> entries_;
    std::vector<Entry> dispatching_;
};

}  // namespace inputhub
