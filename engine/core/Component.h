// Component: the unit of behaviour on a GameObject, with the lifecycle hooks the engine calls.
//
// Lifecycle (see docs/engine-guide.md):
//   OnCreate       once, when the component exists and its object is active in the hierarchy;
//                  for a scene load or an Instantiate, after the whole tree has been built
//   OnEnable       each time it becomes enabled and active in the hierarchy (after OnCreate)
//   OnFirstEnable  once, before its first PhysicsStep/Update; after every OnCreate of the same load
//   PhysicsStep    every fixed step, before the simulation
//   Update         every frame;  LateUpdate after every Update of the frame
//   OnDisable      when it stops being enabled and active;  OnDestroy on destruction
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "core/Handle.h"
#include "core/Routine.h"
#include "core/TypeName.h"

namespace eng {

class GameObject;
class Transform;
class Component;
class DebugDraw;
struct Collision;  // defined by the physics module
class Collider;    // defined by the physics module

/// Which per-frame hooks a component type overrides, so the engine only calls those.
enum HookBits : uint32_t {
    kHookUpdate = 1u << 0,
    kHookPhysicsStep = 1u << 1,
    kHookLateUpdate = 1u << 2,
    kHookDebugDraw = 1u << 3,
    /// Update and LateUpdate run in paused frames too (the type declares kRunsWhilePaused).
    kHookWhilePaused = 1u << 4,
};

/// A component type that declares `static constexpr bool kRunsWhilePaused = true;` keeps
/// getting Update and LateUpdate while the engine is paused (pause menus, UI tints).
template <class T, class = void>
struct RunsWhilePaused : std::false_type {};
template <class T>
struct RunsWhilePaused<T, std::void_t<decltype(T::kRunsWhilePaused)>>
    : std::bool_constant<T::kRunsWhilePaused> {};

/// What the engine knows about a component type: its name, how to make and copy one.
struct ComponentType {
    std::string name;
    const std::type_info* info = nullptr;
    uint32_t hooks = 0;
    std::unique_ptr<Component> (*create)() = nullptr;                  ///< null: not default-constructible
    std::unique_ptr<Component> (*clone)(const Component&) = nullptr;  ///< null: not copyable
};

class Component : public Object {
public:
    Component() = default;
    /// Copies only what a copy should keep (the enabled flag); engine state starts fresh.
    Component(const Component& other) : Object(other), enabled_(other.enabled_) {}
    Component& operator=(const Component&) = delete;
    ~Component() override;

    GameObject& gameObject() const { return *gameObject_; }
    /// The object carrying this component; null only before it is attached.
    GameObject* owner() const { return gameObject_; }
    Transform& transform() const;
    const ComponentType& type() const { return *type_; }
    const std::string& TypeName() const { return type_->name; }

    bool enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    /// Enabled, on an object active in the hierarchy, created and not being destroyed.
    bool isActiveAndEnabled() const;
    bool isDestroyed() const { return destroying_; }

    template <class T>
    T* GetComponent() const;

    /// Starts a routine owned by this component: it runs at once up to its first wait and
    /// ends with the component (destroyed, or its object deactivated).
    RoutineId StartRoutine(Routine routine);
    void StopRoutine(RoutineId id);
    void StopAllRoutines();

    virtual void OnCreate() {}
    virtual void OnEnable() {}
    virtual void OnFirstEnable() {}
    virtual void Update(float dt) { (void)dt; }
    virtual void PhysicsStep(float dt) { (void)dt; }
    virtual void LateUpdate(float dt) { (void)dt; }
    virtual void OnCollision(const Collision& collision) { (void)collision; }
    virtual void OnTriggerEnter(Collider& other) { (void)other; }
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnAppQuit() {}
    virtual void OnDebugDraw(DebugDraw& draw) { (void)draw; }

private:
    friend class GameObject;
    friend class Engine;
    friend class RoutineScheduler;

    GameObject* gameObject_ = nullptr;
    const ComponentType* type_ = nullptr;
    uint64_t serial_ = 0;  // creation order, the order of every per-frame call
    bool enabled_ = true;
    bool created_ = false;
    bool started_ = false;
    bool startQueued_ = false;
    bool live_ = false;  // currently counted as enabled (OnEnable called, OnDisable not yet)
    bool destroying_ = false;
    int routineCount_ = 0;
    // Positions in the engine's per-hook lists and type index (kNoSlot when absent).
    static constexpr uint32_t kNoSlot = 0xffffffffu;
    uint32_t updateSlot_ = kNoSlot, stepSlot_ = kNoSlot, lateSlot_ = kNoSlot, bucketSlot_ = kNoSlot;
    uint32_t bucket_ = kNoSlot;
};

template <class T>
constexpr uint32_t HookMaskOf() {
    uint32_t m = 0;
    if constexpr (!std::is_same_v<decltype(&T::Update), void (Component::*)(float)>) m |= kHookUpdate;
    if constexpr (!std::is_same_v<decltype(&T::PhysicsStep), void (Component::*)(float)>)
        m |= kHookPhysicsStep;
    if constexpr (!std::is_same_v<decltype(&T::LateUpdate), void (Component::*)(float)>)
        m |= kHookLateUpdate;
    if constexpr (!std::is_same_v<decltype(&T::OnDebugDraw), void (Component::*)(DebugDraw&)>)
        m |= kHookDebugDraw;
    if constexpr (RunsWhilePaused<T>::value) m |= kHookWhilePaused;
    return m;
}

template <class T>
const ComponentType& ComponentTypeOf() {
    static_assert(std::is_base_of_v<Component, T>);
    static const ComponentType type = [] {
        ComponentType t;
        t.name = TypeNameOf<T>();
        t.info = &typeid(T);
        t.hooks = HookMaskOf<T>();
        if constexpr (std::is_default_constructible_v<T> && !std::is_abstract_v<T>)
            t.create = []() -> std::unique_ptr<Component> { return std::make_unique<T>(); };
        if constexpr (std::is_copy_constructible_v<T> && !std::is_abstract_v<T>)
            t.clone = [](const Component& c) -> std::unique_ptr<Component> {
                return std::make_unique<T>(static_cast<const T&>(c));
            };
        return t;
    }();
    return type;
}

namespace components {
/// Makes a component type known by name (for files and reflection). Idempotent.
void Register(const ComponentType& type);
template <class T>
void Register() {
    Register(ComponentTypeOf<T>());
}
const ComponentType* Find(const std::string& name);
std::vector<const ComponentType*> All();
}  // namespace components

}  // namespace eng
