// Weak handles to engine objects: a Ref reads as missing once its object is destroyed,
// also after the object's memory or slot has been reused by another object.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace eng {

class Object;

/// Thrown when a missing reference is dereferenced.
class MissingReference : public std::runtime_error {
public:
    explicit MissingReference(const std::string& what) : std::runtime_error(what) {}
};

/// A slot index plus the generation the slot had when the handle was made.
struct HandleId {
    uint32_t index = 0;  ///< 0 is never a live slot
    uint32_t generation = 0;
    bool operator==(const HandleId&) const = default;
};

/// Process-wide table of live objects. Slots are recycled; each reuse bumps the generation,
/// so old handles to a slot never see its new occupant.
class HandleTable {
public:
    static HandleId Allocate(Object* obj);
    static void Release(HandleId id);
    static Object* Resolve(HandleId id) {
        auto& s = slots();
        if (id.index == 0 || id.index >= s.size()) return nullptr;
        const Slot& slot = s[id.index];
        return slot.generation == id.generation ? slot.object : nullptr;
    }

private:
    struct Slot {
        Object* object = nullptr;
        uint32_t generation = 1;
    };
    static std::vector<Slot>& slots();
    static std::vector<uint32_t>& freeList();
};

/// Base of everything a handle can point at (game objects and components).
class Object {
public:
    Object() : handle_(HandleTable::Allocate(this)) {}
    Object(const Object&) : handle_(HandleTable::Allocate(this)) {}
    Object& operator=(const Object&) { return *this; }
    virtual ~Object() { HandleTable::Release(handle_); }

    HandleId handle() const { return handle_; }

private:
    HandleId handle_;
};

/// A non-owning handle to an Object of type T (T derives from Object).
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* obj) : id_(obj ? static_cast<const Object*>(obj)->handle() : HandleId{}) {}
    template <class U, class = std::enable_if_t<std::is_base_of_v<T, U>>>
    Ref(const Ref<U>& other) : Ref(other.get()) {}

    /// The object, or nullptr when it has been destroyed or was never set.
    T* get() const { return static_cast<T*>(HandleTable::Resolve(id_)); }
    explicit operator bool() const { return get() != nullptr; }
    T* operator->() const { return &deref(); }
    T& operator*() const { return deref(); }
    bool operator==(const Ref& o) const { return get() == o.get(); }
    bool operator==(const T* p) const { return get() == p; }
    void reset() { id_ = {}; }
    HandleId id() const { return id_; }

private:
    T& deref() const {
        T* p = get();
        if (!p) throw MissingReference("missing reference");
        return *p;
    }
    HandleId id_;
};

}  // namespace eng
