// Every part the game has is met somewhere: each registered component type is placed in a
// shipped scene or in a prefab or level that a shipped scene reaches; the parts a player meets
// in play are in the level list itself, and every designer's aid is at work in the Aids scene.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string_view>

#include <nlohmann/json.hpp>

#include "app/Application.h"
#include "app/GameTypes.h"
#include "content/Reflection.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

/// What a walk over content files found: component types placed, and event calls.
struct Reach {
    std::set<std::string> files;                   // asset paths visited
    std::map<std::string, std::string> placedIn;   // component type -> the first file placing it
    std::set<std::string> calls;                   // "Component.Method" of every event call
};

class Walker {
  public:
    explicit Walker(fs::path root) : root_(std::move(root)) {}

    void Visit(const std::string& asset, Reach& r) {
        std::string path = asset.substr(0, asset.find('#'));
        if (r.files.count(path) || path.size() < 5 || path.compare(path.size() - 5, 5, ".json") != 0) return;
        const fs::path file = root_ / path;
        if (!fs::is_regular_file(file)) return;
        r.files.insert(path);
        std::ifstream in(file);
        json j = json::parse(in, nullptr, false);
        if (j.is_discarded()) return;
        Walk(j, path, r);
    }

  private:
    void Walk(const json& j, const std::string& file, Reach& r) {
        if (j.is_string()) {
            Visit(j.get<std::string>(), r);
        } else if (j.is_array()) {
            for (const json& e : j) Walk(e, file, r);
        } else if (j.is_object()) {
            // A component placed on an object (a list of them; overrides are keyed by type and
            // only change components already placed).
            if (auto cs = j.find("components"); cs != j.end() && cs->is_array())
                for (const json& c : *cs)
                    if (c.is_object() && c.contains("type") && c["type"].is_string())
                        r.placedIn.emplace(c["type"].get<std::string>(), file);
            // Every object has a transform; a "transform" of type RectTransform places one.
            if (auto t = j.find("transform"); t != j.end() && t->is_object()) {
                r.placedIn.emplace("Transform", file);
                if (t->value("type", "") == "RectTransform") r.placedIn.emplace("RectTransform", file);
            }
            if (j.contains("method") && j.contains("component") && j["component"].is_string() &&
                j["method"].is_string())
                r.calls.insert(j["component"].get<std::string>() + "." + j["method"].get<std::string>());
            for (const auto& [key, value] : j.items()) Walk(value, file, r);
        }
    }

    fs::path root_;
};

class ComponentUse : public testing::Test {
  protected:
    void SetUp() override {
        app::RegisterAllTypes();
        root_ = app::DefaultAssetRoot();
    }
    Reach From(std::initializer_list<std::string> assets) const {
        Walker w(root_);
        Reach r;
        for (const std::string& a : assets) w.Visit(a, r);
        return r;
    }
    Reach FromEveryScene() const {
        Walker w(root_);
        Reach r;
        for (const auto& e : fs::directory_iterator(fs::path(root_) / "scenes"))
            if (e.path().string().size() > 11 &&
                e.path().string().compare(e.path().string().size() - 11, 11, ".scene.json") == 0)
                w.Visit("scenes/" + e.path().filename().string(), r);
        return r;
    }
    std::string root_;
};

/// A type of an anonymous namespace is one file's own (a test's stand-in listener, registered
/// while that test runs in the same program): no content could name it.
bool FileLocal(const eng::content::TypeReflection& t) {
    return t.info && std::string_view(t.info->name()).find("_GLOBAL__N_") != std::string_view::npos;
}

std::vector<std::string> RegisteredComponentTypes() {
    std::vector<std::string> out;
    for (const std::string& name : eng::content::reflection::Names())
        if (const auto* t = eng::content::reflection::Find(name); t && t->component && !FileLocal(*t))
            out.push_back(name);
    return out;
}

/// Component types no file places, each with the reason. Keep it short: a type listed here
/// must really have no place in a file.
const std::map<std::string, std::string>& Exceptions() {
    static const std::map<std::string, std::string> m = {
        // The base of every piece: files place its kinds (StaticStickable, Rotator, Rotator180).
        {"Stickable", "base of the pieces"},
        // Added at run time by CameraGroupController.AddMember and RemoveMember, which shipped
        // levels call from their pieces' events (checked below).
        {"AddAfterDelay", "made by CameraGroupController.AddMember"},
        {"RemoveAfterDelay", "made by CameraGroupController.RemoveMember"},
        // A scene's own gravity and query settings: every shipped scene keeps the defaults.
        {"PhysicsSettings", "no shipped scene changes the physics defaults"},
        // The virtual cameras' aim stage: the game's cameras look straight along the course
        // (the framing places them; a turning camera skews the climb), and the runners'
        // showcase looks down at its race from a fixed angle.
        {"LookAtAim", "the game's cameras do not turn to aim"},
    };
    return m;
}

}  // namespace

TEST_F(ComponentUse, EveryRegisteredComponentTypeIsPlacedInShippedContent) {
    const Reach r = FromEveryScene();
    ASSERT_GT(r.files.size(), 50u) << "the walk found too little of the assets under " << root_;
    const std::vector<std::string> types = RegisteredComponentTypes();
    ASSERT_GT(types.size(), 80u);
    std::vector<std::string> unused, stale;
    for (const std::string& t : types) {
        const bool placed = r.placedIn.count(t) > 0;
        const bool excepted = Exceptions().count(t) > 0;
        if (!placed && !excepted) unused.push_back(t);
        if (placed && excepted) stale.push_back(t);
    }
    std::ostringstream list;
    for (const std::string& t : unused) list << " " << t;
    EXPECT_TRUE(unused.empty()) << "registered component types that no shipped scene, prefab or level places:"
                                << list.str();
    for (const std::string& t : stale) ADD_FAILURE() << t << " is placed in " << r.placedIn.at(t)
                                                     << ": take it off the list of exceptions";
    for (const auto& [t, why] : Exceptions())
        EXPECT_NE(std::find(types.begin(), types.end(), t), types.end()) << t << " (" << why << ") is not registered";
    // The ramps are made by the group controller's two calls: a level must make them.
    EXPECT_TRUE(r.calls.count("CameraGroupController.AddMember")) << "nothing calls AddMember: no AddAfterDelay ramp runs";
    EXPECT_TRUE(r.calls.count("CameraGroupController.RemoveMember")) << "nothing calls RemoveMember: no RemoveAfterDelay ramp runs";
}

TEST_F(ComponentUse, ThePartsAPlayerMeetsArePlacedInTheLevelList) {
    // Main and everything it reaches: its level list, their templates and their prefabs.
    const Reach r = From({"scenes/Main.scene.json"});
    for (const char* t : {"FloatingText", "TextController", "TouchGesture", "TurnController", "FollowCamera",
                          "CameraAxisLock", "CameraGroupController", "TargetGroup", "PropDrawer",
                          "PropDrawerMulti", "Multiplier", "BonusGate", "NPCController", "Gem", "MovingSaw",
                          "Rotator", "Rotator180", "JiggleBone", "ShadowDistance"})
        EXPECT_TRUE(r.placedIn.count(t)) << t << " is in no level of the list";
    EXPECT_TRUE(r.files.count("prefabs/bonus/gate_negative.prefab.json")) << "no level has a negative gate";
    EXPECT_TRUE(r.files.count("prefabs/pieces/saw_fixed.prefab.json")) << "no level has a fixed saw";
    EXPECT_TRUE(r.calls.count("CameraGroupController.AddMember"));
    EXPECT_TRUE(r.calls.count("CameraGroupController.RemoveMember"));
    EXPECT_TRUE(r.calls.count("TextController.StopPulse")) << "no level stops a teaching text once its piece is held";
}

TEST_F(ComponentUse, EveryAidIsAtWorkInTheAidsScene) {
    const Reach r = From({"scenes/Aids.scene.json"});
    for (const char* t : {"DebugDrawLine", "DebugDrawSphere", "DebugDrawWireSphere", "DebugRotation", "TransformTest",
                          "ResetPosition", "ShadowDistance", "FixMobileDepth", "CursorLockHide", "RotateSeeker",
                          "JiggleBone", "PropDrawer", "PropDrawerMulti", "Button3D", "PlayerInput", "HandCursor",
                          "TapController", "TapCountText", "VirtualJoystick", "ShowDebugOverlay", "Text3D"})
        EXPECT_TRUE(r.placedIn.count(t)) << t << " is not in the Aids scene";
    EXPECT_TRUE(r.calls.count("ActiveSwitch.Toggle")) << "the cursor lock is not switched by its button";
}
