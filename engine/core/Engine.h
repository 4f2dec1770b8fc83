// The engine: one per process. It owns the scenes, the frame loop, time, random numbers and
// the subsystems of the other modules (physics, tweens, audio, renderer, ...).
//
// One frame (Engine::Frame):
//   1. fixed steps while the accumulator allows: every PhysicsStep, then Subsystem::FixedStep
//      (the physics world simulates and raises contacts and triggers there)
//   2. Subsystem::PollInput
//   3. every Update, in creation order
//   4. routines whose waits are over
//   5. Subsystem::AfterRoutines (tweens advance)
//   6. every LateUpdate;  7. Subsystem::AfterLateUpdate (virtual-camera brain)
//   8. timed and deferred destroys, then a pending scene load
//   9. Subsystem::Render
//
// A paused frame (Engine::SetPaused) keeps only what a pause menu needs: the input slot, the
// Update and LateUpdate of components that run while paused, destroys, a pending scene load and
// the render. Game time, fixed steps, routines, tweens and animators stand still.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <random>
#include <string>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "core/Budgets.h"
#include "core/Component.h"
#include "core/GameObject.h"
#include "core/Guard.h"
#include "core/Layers.h"
#include "core/Math.h"
#include "core/Scene.h"

namespace eng {

/// A service of another module, driven at fixed moments of the frame.
class Subsystem {
public:
    virtual ~Subsystem() = default;
    virtual void FixedStep(float dt) { (void)dt; }
    virtual void PollInput() {}
    virtual void AfterRoutines(float dt) { (void)dt; }
    virtual void AfterLateUpdate(float dt) { (void)dt; }
    virtual void Render() {}
    /// The engine was paused or resumed (at the call, not at the next frame).
    virtual void PauseChanged(bool paused) { (void)paused; }
    /// Before the loaded scene's objects are destroyed for a load.
    virtual void SceneUnloading(Scene& scene) { (void)scene; }
    /// After a new scene has been built and created.
    virtual void SceneLoaded(Scene& scene) { (void)scene; }
};

struct EngineConfig {
    /// Fixed physics step in seconds.
    float fixedDelta = 0.02f;
    /// Longest frame the fixed-step accumulator takes in (seconds); longer frames are cut.
    float maximumDelta = 1.0f / 3.0f;
    uint32_t seed = 12345;
    /// The most content may ask for (core/Budgets.h).
    Budgets budgets;
};

struct TimeState {
    double time = 0.0;       ///< seconds of game time since start (paused frames add nothing)
    float delta = 0.0f;      ///< duration of the current frame; 0 in a paused frame
    double unscaledTime = 0.0;  ///< seconds of frames since start, paused ones included
    float unscaledDelta = 0.0f;  ///< duration of the current frame, paused or not
    bool paused = false;     ///< the current frame is a paused one
    float fixedDelta = 0.02f;
    double fixedTime = 0.0;  ///< game time of the last fixed step
    int64_t frameCount = 0;
    int targetFrameRate = -1;  ///< -1: as fast as the display allows
    int frameRateCap = -1;     ///< the player's own limit (battery saver); -1: none
    bool inFixedStep = false;
    int64_t sceneLoads = 0;    ///< scene loads performed
    int64_t objectsMade = 0;   ///< game objects made (loads, Instantiate, CreateGameObject)
    int64_t componentsMade = 0;  ///< components attached (with those objects, or added later)
    double loadSeconds = 0.0;  ///< wall-clock seconds spent performing them

    /// The frames per second real-time loops pace themselves to: the lower of the target and
    /// the cap, -1 when neither is set.
    int pacedFrameRate() const {
        if (targetFrameRate <= 0) return frameRateCap;
        if (frameRateCap <= 0) return targetFrameRate;
        return targetFrameRate < frameRateCap ? targetFrameRate : frameRateCap;
    }
};

class Engine {
public:
    explicit Engine(EngineConfig config = {});
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    /// The engine of this process; throws if none exists.
    static Engine& Current();
    static Engine* TryCurrent();

    /// Runs one frame of `dt` seconds.
    void Frame(float dt);
    /// Tells every component the application is quitting (OnAppQuit).
    void NotifyAppQuit();
    void RequestQuit() { quitRequested_ = true; }

    /// Pauses or resumes the game. A frame is paused or not as a whole: a change asked for
    /// during a frame applies from the next one (subsystems hear of it at once, so sound
    /// stops with the request). Pausing twice is pausing once.
    void SetPaused(bool paused);
    /// The pause last asked for (the state of the next frame).
    bool paused() const { return pauseRequested_; }
    bool quitRequested() const { return quitRequested_; }

    TimeState& time() { return time_; }
    std::mt19937& rng() { return rng_; }
    /// Random numbers for what only looks different (particle effects): a stream of its own, so
    /// that an effect more or less never changes what the game draws from rng().
    std::mt19937& effectsRng() { return effectsRng_; }
    const EngineConfig& config() const { return config_; }
    /// The budgets content is held to (tests and tools may change them).
    Budgets& budgets() { return config_.budgets; }

    template <class S, class... Args>
    S& AddSubsystem(Args&&... args) {
        auto s = std::make_unique<S>(std::forward<Args>(args)...);
        S& ref = *s;
        const size_t slot = SubsystemSlot<S>();
        if (subsystemBySlot_.size() <= slot) subsystemBySlot_.resize(slot + 1, nullptr);
        subsystemBySlot_[slot] = s.get();
        subsystems_.push_back(std::move(s));
        return ref;
    }
    /// Whether this engine's frames are drawn. The renderer answers once it exists (a device, or
    /// asked to gather frames without one); before that frames count as drawn. Modules below the
    /// renderer ask it to skip what only the eye would see (particles) in headless runs.
    bool framesDrawn() const { return framesDrawnQuery_ ? framesDrawnQuery_() : true; }
    void SetFramesDrawnQuery(bool (*query)()) { framesDrawnQuery_ = query; }
    bool (*framesDrawnQuery() const)() { return framesDrawnQuery_; }

    /// The subsystem of exactly type S, or null. A lookup by a number per type, not a hash:
    /// services are asked for many times a frame.
    template <class S>
    S* Get() const {
        const size_t slot = SubsystemSlot<S>();
        return slot < subsystemBySlot_.size() ? static_cast<S*>(subsystemBySlot_[slot]) : nullptr;
    }

    // Objects.
    /// Makes an object in the build scene (or under parent); transformType null: a plain Transform.
    GameObject& CreateObject(std::string name, Transform* parent, const ComponentType* transformType);
    /// Makes an object around an already-made transform (copies keep their transform's values).
    GameObject& CreateObjectWith(std::string name, Transform* parent,
                                 std::unique_ptr<Component> transform,
                                 const ComponentType& transformType, bool activeSelf);
    void Destroy(GameObject& obj, float delay);
    void Destroy(Component& c);
    void DestroyImmediate(GameObject& obj);
    /// Deep copy of `original`. Throws BudgetExceeded, copying nothing, when the copy would
    /// make more than budgets().objectsPerInstance objects or bring a live scene past
    /// objectsPerScene.
    GameObject& Instantiate(const GameObject& original, Transform* parent);
    /// Defers OnCreate of everything made until the matching EndBatch (loads, instantiation).
    void BeginBatch();
    void EndBatch();
    /// Remaps references inside copies: called once per copied component with the
    /// original-to-copy table (the content module installs one that walks reflected fields).
    using RemapHook = void (*)(Component& copy, const std::unordered_map<const Object*, Object*>& map);
    void SetRemapHook(RemapHook hook) { remapHook_ = hook; }

    // Scenes.
    Scene& activeScene() { return *active_; }
    Scene& persistentScene() { return *persistent_; }
    /// The store of templates (prefabs): objects there are never created, updated or found.
    Scene& templateScene() { return *templates_; }
    void RequestLoad(const std::string& name) { pendingLoad_ = name; hasPendingLoad_ = true; }
    /// Performs a pending load at once (between frames). The new scene's fixed steps start
    /// afresh: the accumulator holds what the frame that loaded it alone would have left over,
    /// so its physics keeps the same phase against its frames whatever ran before.
    void PerformPendingLoad();
    /// A scene load that failed: the scene's name and why.
    struct LoadFailure {
        std::string scene;
        std::string reason;
    };
    /// The latest failed load (an empty scene name when none has failed), and how many have.
    const LoadFailure& lastLoadFailure() const { return lastLoadFailure_; }
    int loadFailureCount() const { return loadFailureCount_; }
    /// Moves a root object and its subtree to another scene.
    void MoveToScene(GameObject& root, Scene& to);
    /// Objects built while this is set go into this scene (the content loader builds templates).
    void SetBuildScene(Scene* scene) { buildScene_ = scene; }

    /// Active, enabled components of T or its subtypes in the live scenes, in creation order.
    /// Which component types count as T is worked out once per type (a cache per T), so a
    /// query costs the components it finds, not a type test for every kind of component.
    template <class T>
    void FindObjectsOfType(std::vector<T*>& out) {
        out.clear();
        static const size_t query = NextTypeQuery();
        CollectOfType(query, [](Component* c) { return dynamic_cast<T*>(c) != nullptr; },
                      scratch_);
        for (Component* c : scratch_) {
            if constexpr (std::is_base_of_v<Component, T>)
                out.push_back(static_cast<T*>(c));
            else
                out.push_back(dynamic_cast<T*>(c));
        }
    }
    template <class T>
    std::vector<T*> FindObjectsOfType() {
        std::vector<T*> out;
        FindObjectsOfType(out);
        return out;
    }
    template <class T>
    T* FindObjectOfType() {
        FindObjectsOfType(findScratch_<T>());
        return findScratch_<T>().empty() ? nullptr : findScratch_<T>().front();
    }

    // Called by GameObject and Component.
    void OnComponentAttached(Component& c);
    void OnActiveChanged(GameObject& obj);
    void OnEnabledChanged(Component& c);
    void QueueRoutine(Component& owner, Routine::Handle h, RoutineId id);
    RoutineId NextRoutineId() { return RoutineId{++routineSerial_}; }
    void StopRoutine(Component& owner, RoutineId id);
    void StopRoutines(Component& owner);

private:
    struct RoutineEntry {
        Routine::Handle handle;
        Component* owner;
        RoutineId id;
    };
    struct Bucket {
        const std::type_info* type;
        std::vector<Component*> items;  // creation order; nulls are holes
        size_t holes = 0;
    };
    using Predicate = bool (*)(Component*);
    /// The buckets (component types) that count as one queried type.
    struct TypeQuery {
        // Usually a type or two: kept inline, so a first query allocates nothing.
        static constexpr size_t kInline = 8;
        uint32_t inlineMatches[kInline];
        size_t inlineCount = 0;
        std::vector<uint32_t> moreMatches;
        // Buckets empty when they were looked at, tested once they hold a component again.
        uint32_t inlineUntested[kInline];
        size_t untestedCount = 0;
        std::vector<uint32_t> moreUntested;
        size_t testedBuckets = 0;
        void Add(uint32_t b) {
            if (inlineCount < kInline)
                inlineMatches[inlineCount++] = b;
            else
                moreMatches.push_back(b);
        }
    };

    /// A process-wide number per queried type, indexing each engine's query caches.
    static size_t NextTypeQuery();
    /// A process-wide number per subsystem type, indexing each engine's subsystems.
    static size_t NextSubsystemSlot();
    template <class S>
    static size_t SubsystemSlot() {
        static const size_t slot = NextSubsystemSlot();
        return slot;
    }
    void CollectOfType(size_t query, Predicate isT, std::vector<Component*>& out);
    template <class T>
    std::vector<T*>& findScratch_() {
        static std::vector<T*> v;
        return v;
    }
    void PausedFrame(float dt);
    /// The end of every frame, paused or not: destroys, a pending load, list compaction, render.
    void EndFrame();
    void CreateComponent(Component& c);
    void UpdateLive(Component& c);
    void QueueStart(Component& c);
    void RunPendingStarts();
    void ResumeRoutines();
    void FlushDestroys();
    void DestroyNow(GameObject& obj);
    /// Removes an object from its scene's list (swap with the last) and hands over ownership.
    std::unique_ptr<GameObject> TakeFromScene(GameObject& obj);
    void Unlist(Component& c);
    void DestroyScene(Scene& scene);
    void Compact(std::vector<Component*>& list, size_t& holes);

    EngineConfig config_;
    TimeState time_;
    std::mt19937 rng_;
    std::mt19937 effectsRng_;
    double accumulator_ = 0.0;
    bool quitRequested_ = false;
    bool pauseRequested_ = false;

    std::unique_ptr<Scene> persistent_, active_, templates_;
    Scene* buildScene_ = nullptr;
    std::string pendingLoad_;
    bool hasPendingLoad_ = false;
    LoadFailure lastLoadFailure_;
    int loadFailureCount_ = 0;

    std::vector<std::unique_ptr<Subsystem>> subsystems_;
    std::vector<Subsystem*> subsystemBySlot_;
    bool (*framesDrawnQuery_)() = nullptr;

    uint64_t serial_ = 0;
    int batchDepth_ = 0;
    std::vector<Ref<Component>> batchCreated_;
    std::vector<Component*> updaters_, physicsSteppers_, lateUpdaters_;
    size_t updaterHoles_ = 0, stepperHoles_ = 0, lateHoles_ = 0;
    std::vector<Ref<Component>> pendingStarts_, startsRunning_;
    // Lists a finished batch runs from: one per nesting level, since an OnCreate may
    // instantiate (a batch of its own) while the outer list is being run.
    std::vector<std::vector<Ref<Component>>> batchRunning_;
    size_t batchRunDepth_ = 0;
    std::vector<Bucket> buckets_;
    std::unordered_map<std::type_index, size_t> bucketIndex_;
    std::vector<TypeQuery> typeQueries_;
    std::vector<Component*> scratch_;

    std::vector<RoutineEntry> routines_;
    uint64_t routineSerial_ = 0;
    static constexpr size_t kNotResuming = static_cast<size_t>(-1);
    size_t resumingIndex_ = kNotResuming;
    bool stopCurrent_ = false;

    struct TimedDestroy {
        Ref<GameObject> obj;
        double at;
    };
    std::vector<TimedDestroy> timedDestroys_;
    std::deque<std::vector<GameObject*>> destroyLists_;  // deque: nested levels keep their lists
    size_t destroyDepth_ = 0;
    std::vector<Ref<GameObject>> pendingDestroys_, destroysRunning_;
    std::vector<Ref<Component>> pendingComponentDestroys_, componentDestroysRunning_;
    RemapHook remapHook_ = nullptr;
};

// Free functions for game code.

/// Makes an empty object (in the loaded scene, or under parent).
GameObject& CreateGameObject(std::string name, Transform* parent = nullptr);
/// Destroys at the end of this frame, or `delay` seconds later.
void Destroy(GameObject& obj, float delay = 0.0f);
inline void Destroy(GameObject* obj, float delay = 0.0f) { if (obj) Destroy(*obj, delay); }
void Destroy(Component& c);
void DestroyImmediate(GameObject& obj);
/// Deep copy of a template or live object; references into the copied tree point at the copies.
GameObject& Instantiate(const GameObject& original, Transform* parent = nullptr);
GameObject& Instantiate(const GameObject& original, const Vec3& position, const Quat& rotation,
                        Transform* parent = nullptr);
template <class T>
T* FindObjectOfType() {
    return Engine::Current().FindObjectOfType<T>();
}
template <class T>
std::vector<T*> FindObjectsOfType() {
    return Engine::Current().FindObjectsOfType<T>();
}

namespace time {
/// This frame's duration (the fixed step inside a physics step); 0 in a paused frame.
float Delta();
/// This frame's duration, also in a paused frame (animations of a pause menu).
float UnscaledDelta();
/// Pauses or resumes the game (Engine::SetPaused).
void SetPaused(bool paused);
/// The pause last asked for.
bool Paused();
float FixedDelta();
/// Game time in seconds since the engine started.
double Time();
int64_t FrameCount();
void SetTargetFrameRate(int fps);
int TargetFrameRate();
/// Caps the frame rate whatever the target is (the player's battery saver); -1 lifts the cap.
void SetFrameRateCap(int fps);
int FrameRateCap();
}  // namespace time

namespace random {
void Seed(uint32_t seed);
/// Uniform in [min, max], both ends included.
float Range(float min, float max);
/// Uniform in [min, max); min when the range is empty.
int Range(int min, int max);
/// Uniform in [0, 1].
float Value();
/// Uniform inside the unit disc.
Vec2 InsideUnitCircle();
}  // namespace random

}  // namespace eng
