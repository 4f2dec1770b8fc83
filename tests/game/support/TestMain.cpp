/*
 * Builds a small Main scene in code, so that the game controller can be tested without level
 * files. MakeLevels puts the level objects and the confetti in the template scene and keeps their
 * data in gLevels. RegisterMain stores a scene builder that reads gLevels and gEditorLevel when
 * the scene loads, so the levels have to be made before that load. The other functions look into
 * the loaded scene or send it a tap.
 */
#include "support/TestMain.h"

#include "camera/CameraController.h"
#include "hud/LevelClearedPanel.h"
#include "hud/MotivationTextController.h"
#include "input/InputController.h"
#include "platform/PointerInput.h"
#include "render/Camera.h"
#include "ui/CanvasGroup.h"
#include "ui/RectTransform.h"
#include "ui/Text.h"
#include "vcam/VirtualCamera.h"

using namespace eng;

namespace testmain {
namespace {

// Owns the level data for the whole process; controllers hold raw pointers into it, which the next
// MakeLevels ends.
Levels gLevels;
int gEditorLevel = -1;

GameObject& Ui(const std::string& name, Transform* parent) {
    return Engine::Current().CreateObject(name, parent, &ComponentTypeOf<ui::RectTransform>());
}

ui::Text& UiText(const std::string& name, Transform* parent) {
    return *Ui(name, parent).AddComponent<ui::Text>();
}

}  // namespace

Levels& MakeLevels(int count) {
    Engine& e = Engine::Current();
    gLevels.data.clear();
    // While this is set, created objects go to the template scene; the reset to null below ends
    // that.
    e.SetBuildScene(&e.templateScene());
    for (int i = 0; i < count; ++i) {
        GameObject& root = e.CreateObject("Level" + std::to_string(i), nullptr, nullptr);
        GameObject& ragdoll = e.CreateObject("Ragdoll", &root.transform(), nullptr);
        e.CreateObject("Head", &ragdoll.transform(), nullptr).transform().SetLocalPosition({0, 1, 0});
        auto level = std::make_unique<LevelData>();
        // All levels share the one colour set, whose address stays the same because gLevels is
        // static.
        level->colorSet = &gLevels.colorSet;
        level->levelPrefab = &root;
        gLevels.data.push_back(std::move(level));
    }
    // The builder in RegisterMain finds this object by its name in the template scene.
    GameObject& confetti = e.CreateObject("Confetti", nullptr, nullptr);
    (void)confetti;
    e.SetBuildScene(nullptr);
    return gLevels;
}

void RegisterMain(int editorLevel) {
    gEditorLevel = editorLevel;
    // The lambda captures nothing, so it reads the statics at load time: the last RegisterMain
    // call decides the editor level.
    scenes::Register("Main", [] {
        Engine& e = Engine::Current();
        CreateGameObject("Input").AddComponent<InputController>();

        GameObject& camera = CreateGameObject("Main Camera");
        camera.SetTag("MainCamera");
        camera.AddComponent<Camera>();
        GameObject& vcamObject = CreateGameObject("Follow Camera");
        auto* vcam = vcamObject.AddComponent<vcam::VirtualCamera>();

        GameObject& canvas = Ui("Canvas", nullptr);
        ui::Text& level = UiText("Level", &canvas.transform());
        GameObject& topBar = Ui("TopBar", &canvas.transform());
        topBar.AddComponent<ui::CanvasGroup>();
        GameObject& goldIcon = Ui("GoldIcon", &topBar.transform());
        UiText("Coins", &goldIcon.transform());

        GameObject& cleared = Ui("LevelCleared", &canvas.transform());
        auto* panel = cleared.AddComponent<LevelClearedPanel>();
        panel->coinText = &UiText("Total", &cleared.transform());
        panel->coinWonText = &UiText("Won", &cleared.transform());
        cleared.SetActive(false);
        GameObject& failed = Ui("LevelFailed", &canvas.transform());
        failed.SetActive(false);

        GameObject& game = CreateGameObject("GameController");
        auto* cams = game.AddComponent<CameraController>();
        cams->cams.push_back(vcam);
        GameObject& motivationLine = Ui("Motivation", &canvas.transform());
        auto* mtc = game.AddComponent<MotivationTextController>();
        mtc->text = motivationLine.AddComponent<ui::Text>();
        auto* gc = game.AddComponent<GameController>();
        // These fields are set after AddComponent has returned, so nothing that runs inside that
        // call can count on them.
        gc->levelText = &level;
        gc->topBar = &topBar;
        gc->goldIcon = &goldIcon;
        gc->levelClearedPanel = &cleared;
        gc->levelFailedPanel = &failed;
        gc->editorLevel = gEditorLevel;
        gc->endParticles = e.templateScene().Find("Confetti");
        for (auto& l : gLevels.data) gc->levelData.push_back(l.get());
    });
}

// Throws when there is no controller, so callers can use the reference without a check.
GameController& Controller() {
    auto all = FindObjectsOfType<GameController>();
    if (all.empty()) throw std::runtime_error("no GameController");
    return *all.front();
}

std::string BuiltLevel() {
    GameController& gc = Controller();
    return gc.currLevelGO ? gc.currLevelGO->name() : std::string();
}

// The script's frame 0 is the next frame. Running three frames covers the press, the release and
// one more, so tests that measure time have to count them.
void Tap(TestWorld& w) {
    input::InputScript s;
    s.Tap(0, {100, 100}, 1);
    input::PointerInput::Get().Play(s, true);
    w.Step(3);
}

// A missing object or text comes back as a marker string, so a failed comparison shows which of
// the two was absent.
std::string TextAt(const std::string& path) {
    GameObject* go = Engine::Current().activeScene().Find(path);
    if (!go) return "<no " + path + ">";
    auto* t = go->GetComponent<ui::Text>();
    return t ? t->text : "<no text>";
}

}  // namespace testmain
