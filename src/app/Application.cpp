#include "app/Application.h"

#include <chrono>
#include <memory>
#include <cstdlib>
#include <iostream>
#include <thread>

#include "aids/Inspector.h"
#include "app/AttemptWatch.h"
#include "app/GameTypes.h"
#include "app/HotReload.h"
#include "app/Session.h"
#include "audio/AudioSystem.h"
#include "audio/RecordingAudioBackend.h"
#include "content/Content.h"
#include "core/Engine.h"
#include "core/Log.h"
#include "game/GameController.h"
#include "game/Settings.h"
#include "physics/Physics.h"
#include "platform/PointerInput.h"
#include "platform/PrefsService.h"
#include "render/Display.h"
#include "render/Renderer.h"
#include "render/Screen.h"
#include "render/Showcase.h"
#include "runners/NPCController.h"
#include "runners/RunnerLayers.h"
#include "sdk/AnalyticsLog.h"
#include "sdk/SdkServices.h"
#include "ui/HudShowcase.h"
#include "vcam/VcamSystem.h"

namespace app {
namespace {

/// Sleeps what is left of the frame budget when a target frame rate is set.
void Pace(std::chrono::steady_clock::time_point frameStart, int targetFps) {
    if (targetFps <= 0) return;
    auto budget = std::chrono::duration<double>(1.0 / targetFps);
    auto elapsed = std::chrono::steady_clock::now() - frameStart;
    if (elapsed < budget) std::this_thread::sleep_for(budget - elapsed);
}

/// A screenshot of a non-windowed run simulates headless and draws only the last frame.
bool ScreenshotOnly(const Options& options) {
    return !options.screenshot.empty() && (options.headless || options.offscreen);
}

eng::render::DisplayConfig DisplayFor(const Options& options) {
    eng::render::DisplayConfig display;
    display.mode = options.headless || ScreenshotOnly(options) ? eng::render::DisplayMode::Headless
                   : options.offscreen ? eng::render::DisplayMode::Offscreen
                                       : eng::render::DisplayMode::Windowed;
    display.fullscreen = options.fullscreen;
    display.gles = options.gles;
    display.width = options.width;
    display.height = options.height;
    if (ScreenshotOnly(options) && display.width == 0 && display.height == 0) {
        // Simulate at the size the last frame is drawn at, so screen-space motion lands right.
        display.width = 540;
        display.height = 960;
    }
    return display;
}

}  // namespace

bool InstallServices(eng::Engine& engine, const Options& options) {
    // Saved progress first: nothing may read it before it is open. Headless runs keep theirs in
    // memory unless told otherwise, so tools never touch the player's progress.
    std::string prefsPath = options.prefsPath;
    if (prefsPath.empty() && !options.headless) prefsPath = eng::PrefsStore::DefaultPath();
    eng::prefs::Install(engine, std::make_unique<eng::PrefsStore>(prefsPath));
    eng::sdk::Install(engine, {options.headless ? std::string() : eng::sdk::AnalyticsLog::DefaultPath(),
                               MH_VERSION});
    eng::content::Install(engine, options.assetRoot.empty() ? DefaultAssetRoot() : options.assetRoot);
    eng::vcam::Install(engine);
    SetUpLayerCollisions();

    eng::render::DisplayConfig display = DisplayFor(options);
    bool shown = eng::render::Install(engine, display);
    const bool windowed = display.mode == eng::render::DisplayMode::Windowed && shown;
    if (display.mode == eng::render::DisplayMode::Windowed && !shown)
        eng::log::Warning("No window could be opened: running headless at a fixed frame step");
    // Headless and offscreen runs keep what would have been played, for tests and tools.
    eng::audio::Install(engine, windowed ? eng::audio::OpenDeviceBackend()
                                         : std::make_unique<eng::RecordingAudioBackend>());
    settings::Apply();  // the player's sound choice holds from the first frame
    return windowed;
}

void SetUpLayerCollisions() {
    // The coin plane is only ever aimed at by rays, and coins never pick each other up.
    const int coinPlane = eng::layers::NameToLayer("CoinPlane");
    for (int layer = 0; layer < eng::layers::kCount; ++layer)
        eng::physics::IgnoreLayerCollision(coinPlane, layer);
    eng::physics::IgnoreLayerCollision("Collectible", "Collectible");
    // The ragdoll's limbs hang from the body by their joints alone: a piece, the finish or a
    // hazard pushing a limb would pull the chain apart while the body is carried kinematically,
    // and a limb brushing the body would shake the camera as if it had hit something.
    const int limbs = eng::layers::NameToLayer("Ragdoll");
    for (int layer = 0; layer < eng::layers::kCount; ++layer)
        if (layer != limbs) eng::physics::IgnoreLayerCollision(limbs, layer);
    IsolateRunnerLayers();
}

std::string DefaultAssetRoot() {
    if (const char* env = std::getenv("MH_ASSETS"); env && *env) return env;
    return std::string(MH_SOURCE_DIR) + "/assets";
}

int Run(const Options& optionsIn) {
    Options options = optionsIn;
    Replay replay;
    bool replaying = !options.replayPath.empty();
    if (replaying) {
        std::string error;
        if (!replay.Load(options.replayPath, error)) {
            eng::log::Error(error);
            return 2;
        }
        options.level = replay.level;
        options.seed = replay.seed;
        options.frameDelta = replay.frameDelta;
    }

    RegisterAllTypes();
    // The engine's showcase scenes, the visual checks of the renderer and the UI.
    eng::ui::RegisterHudShowcaseScene();

    eng::EngineConfig config;
    config.seed = options.seed;
    eng::Engine engine(config);
    const bool windowed = InstallServices(engine, options);
    const bool shotOnly = ScreenshotOnly(options);
    const eng::render::DisplayConfig display = DisplayFor(options);

    eng::PrefsStore& prefs = eng::prefs::Store();
    if (replaying) {
        prefs.SetInt("level", replay.level);
        prefs.SetInt("failedLevel", replay.failedLevel);
        prefs.SetInt("lastLevel", replay.lastLevel);
    } else if (options.level >= 0) {
        prefs.SetInt("level", options.level);
        prefs.SetInt("failedLevel", -1);
    }
    Replay recorded;
    recorded.level = prefs.GetInt("level", 0);
    recorded.failedLevel = prefs.GetInt("failedLevel", -1);
    recorded.lastLevel = prefs.GetInt("lastLevel", 0);
    recorded.seed = options.seed;
    recorded.frameDelta = options.frameDelta;
    // Real time only in a window, and not while a run is recorded or replayed.
    const bool realTime = windowed && !replaying && options.recordPath.empty();

    auto& pointer = eng::input::PointerInput::Get();
    eng::input::InputScript script;
    bool scripted = replaying || !options.taps.empty();
    if (replaying) {
        script = replay.input;
        eng::render::SetScreenSize(script.screenWidth, script.screenHeight);
    } else if (!options.taps.empty()) {
        eng::render::ScreenSize size = eng::render::Screen();
        script = TapScript(options.taps, options.frameDelta, size.width, size.height);
    }

    engine.RequestLoad(options.scene);
    engine.PerformPendingLoad();

    AttemptWatch watch;
    // F5 and --watch restart the attempt with fresh files: not while a run is recorded or replayed.
    std::unique_ptr<HotReload> reload;
    if ((windowed || options.watch) && !replaying && options.recordPath.empty())
        reload = std::make_unique<HotReload>(options.watch);
    // A scene other than the game's (a playground, a showcase) takes taps, replays and a
    // recording from its own first frame; the game's count from the first frame of "Main".
    const bool gameScene = options.scene == "Boot" || options.scene == "Main";
    if (!gameScene) {
        if (scripted) pointer.Play(script, true);
        if (!options.recordPath.empty()) {
            eng::render::ScreenSize size = eng::render::Screen();
            pointer.StartRecording(size.width, size.height);
        }
    }
    using clock = std::chrono::steady_clock;
    auto last = clock::now();
    // A level attempt ends the run, unless a screenshot of a later frame was asked for.
    const bool endsWithAttempt =
        (options.headless || options.reportJson || replaying) &&
        (options.screenshot.empty() || options.frames < 0);
    // The designers' inspector and frame stepping exist only in a window (never headless).
    std::unique_ptr<aids::Inspector> inspector;
    if (windowed) {
        inspector = std::make_unique<aids::Inspector>();
        inspector->Install();
        if (!options.inspect.empty()) inspector->SelectPath(options.inspect);
    }
    bool shotOpened = false;
    auto openShot = [&] {
        eng::render::DisplayConfig shot = display;
        shot.mode = eng::render::DisplayMode::Offscreen;
        eng::render::Renderer::Get().Open(shot);
        shotOpened = true;
    };
    for (int64_t frame = 0; options.frames < 0 || frame < options.frames; ++frame) {
        auto start = clock::now();
        if (!eng::render::PumpEvents()) break;
        const bool stepping = inspector && inspector->paused();
        if (stepping && !inspector->TakeStep()) {
            // Paused: the game does not advance (nor count towards --frames); the view and the
            // inspector are still drawn.
            eng::render::Renderer::Get().Redraw();
            --frame;
            last = clock::now();
            Pace(start, 60);
            continue;
        }
        if (shotOnly && options.frames >= 0 && frame == options.frames - 1) openShot();
        float dt = options.frameDelta;
        if (realTime && !stepping) {
            dt = std::chrono::duration<float>(start - last).count();
            if (frame == 0 || dt <= 0.0f) dt = options.frameDelta;
            dt = std::min(dt, 0.1f);
        }
        last = start;
        engine.Frame(dt);
        if (engine.quitRequested()) break;

        if (reload) reload->AfterFrame();
        bool wasStarted = watch.started();
        watch.AfterFrame(dt);
        if (gameScene && !wasStarted && watch.started()) {
            // "Main" is up: taps and replays count from here, and so does a recording.
            if (scripted) pointer.Play(script, true);
            if (inspector && !options.inspect.empty()) inspector->SetOpen(true);
            if (!options.recordPath.empty()) {
                eng::render::ScreenSize size = eng::render::Screen();
                pointer.StartRecording(size.width, size.height);
            }
        }
        if (endsWithAttempt && watch.finished()) {
            // The attempt is over before the frame limit: the screenshot shows this moment.
            if (shotOnly && !shotOpened) {
                openShot();
                engine.Frame(options.frameDelta);
            }
            break;
        }
        if (realTime) Pace(start, engine.time().targetFrameRate);
    }

    int code = 0;
    if (!options.recordPath.empty()) {
        recorded.input = pointer.recording();
        std::string error;
        if (!recorded.Save(options.recordPath, error)) {
            eng::log::Error(error);
            code = 1;
        }
    }
    if (!options.screenshot.empty() && !eng::render::SaveScreenshot(options.screenshot)) code = 1;
    if (options.reportJson) watch.TakeRunners();
    engine.NotifyAppQuit();
    if (options.reportJson) {
        watch.report().holding = HeldPiece();
        std::cout << watch.report().ToJson() << std::endl;
    }
    return code;
}

}  // namespace app
