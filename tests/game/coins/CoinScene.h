// A "Main" for the coin tests, built by code: the game controller with its HUD (gold icon with
// a pulsing counter), a recording audio backend, the object pool filled with coin bursts, an
// invisible coin plane, and the level-cleared panel with its coin spread. Header-only so that
// each test file carries what it needs.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "audio/AudioClip.h"
#include "audio/AudioSource.h"
#include "audio/AudioSystem.h"
#include "audio/RecordingAudioBackend.h"
#include "camera/CameraController.h"
#include "collectibles/Coin.h"
#include "collectibles/CoinCollector.h"
#include "collectibles/CoinParticlesPool.h"
#include "collectibles/CoinSpreadStarter.h"
#include "collectibles/ObjectPool.h"
#include "core/Layers.h"
#include "core/TestWorld.h"
#include "game/GameController.h"
#include "hud/LevelClearedPanel.h"
#include "hud/MotivationTextController.h"
#include "input/InputController.h"
#include "motion/Animator.h"
#include "motion/ParticleSystem.h"
#include "physics/BoxCollider.h"
#include "physics/Rigidbody.h"
#include "physics/SphereCollider.h"
#include "render/Camera.h"
#include "render/Screen.h"
#include "support/TestMain.h"
#include "ui/Button.h"
#include "ui/Canvas.h"
#include "ui/CanvasGroup.h"
#include "ui/Image.h"
#include "ui/RectTransform.h"
#include "ui/Text.h"
#include "vcam/VirtualCamera.h"

namespace coinscene {

/// Layer of the invisible plane coins aim at: the game's "CoinPlane".
constexpr int kCoinPlaneLayer = 16;
/// The plane: the world plane z = kPlaneZ, between the camera (z = -10) and the level (z = 0).
constexpr float kPlaneZ = -5.0f;
/// Its box is 0.1 thick: the camera's rays meet the face at this z.
constexpr float kPlaneFaceZ = kPlaneZ - 0.05f;

// Choices a test hands to Register, which copies them into Shared() because the scene is built
// later, at load, by a function that takes no arguments. The length of coinsPerLevel also sets how
// many levels are made, so the default gives two levels without coins.
struct Options {
    bool withStarter = true;  ///< the panel starts its own spread when shown
    int minPoolSize = 4;      ///< CoinParticlesPool bounds
    int maxPoolSize = 64;
    std::vector<int> coinsPerLevel{0, 0};  ///< coins placed in each level template
    bool headlessScreen = true;            ///< 1080x1920 (the offscreen display sets its own size)
};

/// Component that runs a callback after all updates and tweens of every frame.
class Probe : public eng::Component {
  public:
    // May stay empty, in which case LateUpdate does nothing. Whatever the callback captures by
    // reference has to outlive the frames it runs in.
    std::function<void()> late;
    void LateUpdate(float) override {
        if (late) late();
    }
};

/// What the tests read: clips, the recording backend, the animator controller.
struct Assets {
    // The clip's name is what tests count plays by, as in CountOf("coin"). The 64 samples are all
    // zero, and components keep pointers to these clips, so they live in the static Assets rather
    // than in a scene.
    eng::AudioClip coinSound{"coin", 44100, 1, std::vector<int16_t>(64)};
    eng::AudioClip spreadSound{"spread", 44100, 1, std::vector<int16_t>(64)};
    eng::AudioClip collectSound{"collect", 44100, 1, std::vector<int16_t>(64)};
    std::shared_ptr<eng::AnimatorController> pulse;
    // Not owned: the backend belongs to the engine it was installed in, so this pointer is good
    // only while that engine keeps it. Register replaces it for each new world.
    eng::RecordingAudioBackend* audio = nullptr;
    // Also not owned. Register empties and refills the list, so levels from an earlier test do not
    // reach the next controller.
    std::vector<const eng::LevelData*> levels;
    Options options;
};

// One object for the whole test program, created on first use. It outlives each test's world,
// which is why Register overwrites the pulse, audio, levels and options every time.
inline Assets& Shared() {
    static Assets a;
    return a;
}

// The cast is unchecked, so the object must have been made with a RectTransform, as Ui does.
// Passing a plain object is undefined behaviour.
inline eng::ui::RectTransform& Rt(eng::GameObject& go) {
    return static_cast<eng::ui::RectTransform&>(go.transform());
}

// Naming RectTransform as the transform type at creation is what makes Rt valid on the result. A
// null parent makes a root object, in whichever scene is currently being built.
inline eng::GameObject& Ui(const std::string& name, eng::Transform* parent) {
    return eng::Engine::Current().CreateObject(name, parent,
                                               &eng::ComponentTypeOf<eng::ui::RectTransform>());
}

/// A "GoldPulse" state 10 s long, so a pulse's normalized time tells when it was started.
inline std::shared_ptr<eng::AnimatorController> PulseController() {
    auto idleClip = std::make_shared<eng::AnimationClip>();
    idleClip->name = "Idle";
    idleClip->length = 1.0f;
    auto clip = std::make_shared<eng::AnimationClip>();
    clip->name = "GoldPulse";
    // At 60 frames a second one frame moves the normalized time by 1/600, so a pulse restarted at
    // 0.5 still reads about 0.502 a frame later.
    clip->length = 10.0f;
    auto c = std::make_shared<eng::AnimatorController>();
    eng::AnimatorLayer layer;
    layer.name = "Base";
    layer.states.push_back({"Idle", idleClip, 1.0f});
    layer.states.push_back({"GoldPulse", clip, 1.0f});
    c->layers.push_back(layer);
    return c;
}

// Needs Shared().pulse to be set already. Register does that before the scene can load.
inline eng::Animator& AddPulse(eng::GameObject& go) {
    auto* a = go.AddComponent<eng::Animator>();
    a->controller = Shared().pulse;
    return *a;
}

/// Builds the templates (levels, burst, floating point, coin image) and registers "Main".
inline void Register(eng::TestWorld& w, Options options = {}) {
    using namespace eng;
    Assets& a = Shared();
    a.options = options;
    a.pulse = PulseController();
    auto backend = std::make_unique<RecordingAudioBackend>();
    // The raw pointer has to be taken before the move on the next line, which leaves backend null.
    a.audio = backend.get();
    audio::Install(w.engine(), std::move(backend));
    // Must happen before the scene loads, because the builder fits the canvas to the screen size
    // it finds then.
    if (options.headlessScreen) render::SetScreenSize(1080, 1920);

    testmain::Levels& levels = testmain::MakeLevels(static_cast<int>(options.coinsPerLevel.size()));
    a.levels.clear();
    for (auto& l : levels.data) a.levels.push_back(l.get());
    Engine& e = w.engine();
    // From here until the reset below, new objects go into the template scene. They serve as
    // prefabs there, and the builder finds them by name.
    e.SetBuildScene(&e.templateScene());
    for (size_t i = 0; i < options.coinsPerLevel.size(); ++i) {
        GameObject& root = *levels.data[i]->levelPrefab;
        for (int k = 0; k < options.coinsPerLevel[i]; ++k)
            e.CreateObject("Coin", &root.transform(), nullptr).AddComponent<Coin>();
    }
    // The particles all start at time 0 and live 0.4 s, so a burst has died out before the
    // controller switches its copy off at 0.5 s. One burst of 8 exactly fills maxParticles.
    GameObject& burst = e.CreateObject("CoinBurst", nullptr, nullptr);
    auto* ps = burst.AddComponent<ParticleSystem>();
    ps->looping = false;
    ps->duration = 0.4f;
    ps->rateOverTime = 0.0f;
    ps->bursts.push_back({0.0f, 8});
    ps->startLifetimeMin = ps->startLifetimeMax = 0.4f;
    ps->maxParticles = 8;
    GameObject& floating = Ui("FloatingPoint", nullptr);
    floating.AddComponent<ui::Text>();
    GameObject& coinImage = Ui("CoinImage", nullptr);
    coinImage.AddComponent<ui::Image>();
    // Ends template building. Without it, objects created afterwards would still land among the
    // templates.
    e.SetBuildScene(nullptr);

    // Captures nothing and fetches the engine and assets when it runs, since Register's locals are
    // gone by the time the scene loads.
    scenes::Register("Main", [] {
        Engine& e = Engine::Current();
        Assets& a = Shared();
        CreateGameObject("Input").AddComponent<InputController>();

        GameObject& camera = CreateGameObject("Main Camera");
        camera.SetTag("MainCamera");
        camera.transform().SetPosition({0, 0, -10});
        camera.AddComponent<Camera>();
        auto* vcam = CreateGameObject("Follow Camera").AddComponent<vcam::VirtualCamera>();

        GameObject& plane = CreateGameObject("CoinPlane");
        // Coins pick this plane out with the mask 1u << kCoinPlaneLayer, so the layer number and
        // the mask have to come from the same constant.
        plane.SetLayer(kCoinPlaneLayer);
        plane.transform().SetPosition({0, 0, kPlaneZ});
        plane.AddComponent<BoxCollider>()->size = {200, 200, 0.1f};

        GameObject& canvasGo = Ui("Canvas", nullptr);
        auto* canvas = canvasGo.AddComponent<ui::Canvas>();
        canvas->FitScreen(render::Screen().width, render::Screen().height);
        GameObject& level = Ui("Level", &canvasGo.transform());
        level.AddComponent<ui::Text>();
        GameObject& topBar = Ui("TopBar", &canvasGo.transform());
        topBar.AddComponent<ui::CanvasGroup>();
        Rt(topBar).Stretch();
        // The gold icon near the top right corner.
        GameObject& goldIcon = Ui("GoldIcon", &topBar.transform());
        // Anchored to the top right corner with a centred pivot: on a 1080x1920 canvas the centre
        // is at 1080 - 160 = 920 and 1920 - 120 = 1800.
        Rt(goldIcon).SetLayout({1, 1}, {1, 1}, {0.5f, 0.5f}, {-160, -120}, {96, 96});
        // Tests reach this text by its full path, and the showcase takes it as the icon's child 0,
        // so it should stay the first child. The pulse sits on this object, not on the icon.
        GameObject& coins = Ui("Coins", &goldIcon.transform());
        coins.AddComponent<ui::Text>();
        AddPulse(coins);
        GameObject& gesture = Ui("TouchGesture", &canvasGo.transform());

        GameObject& cleared = Ui("LevelCleared", &canvasGo.transform());
        Rt(cleared).Stretch();
        cleared.AddComponent<AudioSource>();
        auto* panel = cleared.AddComponent<LevelClearedPanel>();
        panel->coinSpreadSound = &a.spreadSound;
        panel->coinCollectSound = &a.collectSound;
        GameObject& total = Ui("Total", &cleared.transform());
        Rt(total).SetLayout({0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 300}, {400, 100});
        panel->coinText = total.AddComponent<ui::Text>();
        AddPulse(total);
        GameObject& won = Ui("Won", &cleared.transform());
        panel->coinWonText = won.AddComponent<ui::Text>();
        GameObject& icon = Ui("PanelCoinIcon", &cleared.transform());
        // Level with the total and just left of it: the total spans -200 to 200, and the icon's
        // right edge is at -250 + 48 = -202, so they do not overlap.
        Rt(icon).SetLayout({0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {-250, 300}, {96, 96});
        GameObject& button = Ui("Continue", &cleared.transform());
        auto* continueButton = button.AddComponent<ui::Button>();
        GameObject& collectorGo = Ui("Collector", &cleared.transform());
        Rt(collectorGo).SetLayout({0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, -100}, {10, 10});
        auto* collector = collectorGo.AddComponent<CoinCollector>();
        // Points at the template itself, not at an object in this scene. The lookup is
        // dereferenced at once, so Register must have created CoinImage first.
        collector->coinPrefab = e.templateScene().Find("CoinImage")->GetComponent<ui::Image>();
        collector->targetCoinIcon = &icon;
        // Panel and collector share one text, so both write to the same displayed total.
        collector->coinText = panel->coinText;
        collector->continueButton = continueButton;
        // Left out when a test wants to start the spread itself.
        if (a.options.withStarter) cleared.AddComponent<CoinSpreadStarter>();
        // Hidden only once its children and components are in place. The controller gets a pointer
        // to it below, as a lookup among visible objects is not needed.
        cleared.SetActive(false);
        GameObject& failed = Ui("LevelFailed", &canvasGo.transform());
        failed.SetActive(false);

        GameObject& game = CreateGameObject("GameController");
        game.AddComponent<CameraController>()->cams.push_back(vcam);
        GameObject& motivationLine = Ui("Motivation", &canvasGo.transform());
        game.AddComponent<MotivationTextController>()->text =
            motivationLine.AddComponent<ui::Text>();
        // The controller's own source. Tests check that the coin sound was played from this
        // object, not from the panel, which has a source of its own.
        game.AddComponent<AudioSource>();
        auto* gc = game.AddComponent<GameController>();
        // The wiring comes after the HUD is built, because these fields are plain references to
        // objects that must already exist.
        gc->levelText = level.GetComponent<ui::Text>();
        gc->topBar = &topBar;
        gc->goldIcon = &goldIcon;
        gc->canvas = canvas;
        gc->touchGesture = &gesture;
        gc->levelClearedPanel = &cleared;
        gc->levelFailedPanel = &failed;
        gc->coinParticles = e.templateScene().Find("CoinBurst");
        gc->coinSound = &a.coinSound;
        gc->floatingPointPrefab = e.templateScene().Find("FloatingPoint")->GetComponent<ui::Text>();
        gc->endParticles = e.templateScene().Find("Confetti");
        // Keeps the order of coinsPerLevel, so index i in the controller is the level that
        // received coinsPerLevel[i] coins.
        for (const LevelData* l : a.levels) gc->levelData.push_back(l);

        // The name is part of the path "Pool/CoinBurst Pool" by which tests find the copies.
        GameObject& poolGo = CreateGameObject("Pool");
        poolGo.AddComponent<ObjectPool>();
        auto* filler = poolGo.AddComponent<CoinParticlesPool>();
        // With no coins in the default levels the minimum decides, which is why the tests find
        // exactly 4 copies.
        filler->minPoolSize = a.options.minPoolSize;
        filler->maxPoolSize = a.options.maxPoolSize;
    });
}

}  // namespace coinscene
