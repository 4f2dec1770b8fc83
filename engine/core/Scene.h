// Scenes: named sets of objects. One scene is loaded at a time, beside the persistent scene
// that holds objects marked to survive loads. Loads are performed between frames.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace eng {

class GameObject;
class Transform;

class Scene {
public:
    Scene(std::string name, bool live) : name_(std::move(name)), live_(live) {}
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    const std::string& name() const { return name_; }
    /// Live scenes run their components; the template store (prefabs) is not live.
    bool live() const { return live_; }
    /// Top-level objects in order.
    const std::vector<Transform*>& roots() const { return roots_; }
    size_t objectCount() const { return objects_.size(); }
    /// A root object by name, or a path below it ("Canvas/TopBar/Coins"); nullptr when absent.
    GameObject* Find(const std::string& path) const;

private:
    friend class Engine;
    friend class GameObject;
    friend class Transform;
    std::string name_;
    bool live_;
    std::vector<std::unique_ptr<GameObject>> objects_;
    std::vector<Transform*> roots_;
};

namespace scenes {

/// Builds a scene's objects by code (tests, generated scenes).
using Builder = std::function<void()>;
/// Loads a scene from content; false with the reason when there is none or it fails (the
/// engine logs the reason and keeps it for Engine::lastLoadFailure).
using Loader = std::function<bool(const std::string& name, std::string& reason)>;

/// Makes a scene known by name, built by code. Replaces an earlier builder of that name.
void Register(const std::string& name, Builder builder);
bool IsRegistered(const std::string& name);
/// Forgets a code-built scene, so that its name loads from content again.
void Unregister(const std::string& name);
/// The fallback for names without a builder (the content module installs the file loader).
void SetLoader(Loader loader);
/// Asks for a scene to replace the loaded one, between this frame and the next.
void Load(const std::string& name);
/// The loaded scene (where new objects go), never null once an engine exists.
Scene& Active();
/// The scene of objects that survive loads.
Scene& Persistent();
/// Marks an object's root (and its whole subtree) to survive scene loads.
void SurviveLoads(GameObject& object);

const Builder* FindBuilder(const std::string& name);
const Loader* GetLoader();

/// Everything Register and SetLoader have made known. The registry is process-wide: a test
/// harness saves it before each test and restores it after, so that one test's code-built
/// scenes never answer another test's loads.
struct Registry {
    std::map<std::string, Builder> builders;
    Loader loader;
};
Registry SaveRegistry();
void RestoreRegistry(Registry saved);

}  // namespace scenes
}  // namespace eng
