#include "app/Application.h"

#include <chrono>
#include <cstdlib>
#include <thread>

#include "app/Boot.h"
#include "app/GameTypes.h"
#include "audio/AudioSystem.h"
#include "audio/RecordingAudioBackend.h"
#include "content/Content.h"
#include "core/Engine.h"
#include "core/Log.h"
#include "platform/PrefsService.h"
#include "render/Display.h"
#include "render/Showcase.h"
#include "ui/HudShowcase.h"
#include "sdk/AnalyticsLog.h"
#include "sdk/SdkServices.h"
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

}  // namespace

std::string DefaultAssetRoot() {
    if (const char* env = std::getenv("MH_ASSETS"); env && *env) return env;
    return std::string(MH_SOURCE_DIR) + "/assets";
}

int Run(const Options& options) {
    RegisterAllTypes();
    // The engine's showcase scenes, the visual checks of the renderer and the UI.
    eng::render::RegisterShowcaseScene();
    eng::ui::RegisterHudShowcaseScene();

    eng::EngineConfig config;
    config.seed = options.seed;
    eng::Engine engine(config);

    // Saved progress first: nothing may read it before it is open.
    std::string prefsPath = options.prefsPath.empty() ? eng::PrefsStore::DefaultPath() : options.prefsPath;
    eng::prefs::Install(engine, std::make_unique<eng::PrefsStore>(prefsPath));
    eng::sdk::Install(engine, {eng::sdk::AnalyticsLog::DefaultPath(), MH_VERSION});
    eng::content::Install(engine, options.assetRoot.empty() ? DefaultAssetRoot() : options.assetRoot);
    eng::vcam::Install(engine);

    eng::render::DisplayConfig display;
    display.mode = options.headless    ? eng::render::DisplayMode::Headless
                   : options.offscreen ? eng::render::DisplayMode::Offscreen
                                       : eng::render::DisplayMode::Windowed;
    display.fullscreen = options.fullscreen;
    display.gles = options.gles;
    display.width = options.width;
    display.height = options.height;
    bool shown = eng::render::Install(engine, display);
    bool realTime = display.mode == eng::render::DisplayMode::Windowed && shown;
    if (display.mode == eng::render::DisplayMode::Windowed && !shown)
        eng::log::Warning("No window could be opened: running headless at a fixed frame step");
    // Headless and offscreen runs keep what would have been played, for tests and tools.
    eng::audio::Install(engine, realTime ? eng::audio::OpenDeviceBackend()
                                         : std::make_unique<eng::RecordingAudioBackend>());

    engine.RequestLoad(options.scene);
    engine.PerformPendingLoad();

    using clock = std::chrono::steady_clock;
    auto last = clock::now();
    for (int64_t frame = 0; options.frames < 0 || frame < options.frames; ++frame) {
        auto start = clock::now();
        if (!eng::render::PumpEvents()) break;
        float dt = options.frameDelta;
        if (realTime) {
            dt = std::chrono::duration<float>(start - last).count();
            if (frame == 0 || dt <= 0.0f) dt = options.frameDelta;
        }
        last = start;
        engine.Frame(dt);
        if (engine.quitRequested()) break;
        if (realTime) Pace(start, engine.time().targetFrameRate);
    }
    if (!options.screenshot.empty() && !eng::render::SaveScreenshot(options.screenshot)) {
        engine.NotifyAppQuit();
        return 1;
    }
    engine.NotifyAppQuit();
    return 0;
}

}  // namespace app
