// The services every mode of the binary starts from (saved progress, SDKs, content, cameras,
// display, sound) and the game's physics layer rules; Application.cpp runs the game on them.
#include "app/Application.h"

#include <cstdlib>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "app/ApplicationInternal.h"
#include "audio/AudioSystem.h"
#include "audio/RecordingAudioBackend.h"
#include "content/Content.h"
#include "core/Engine.h"
#include "core/Log.h"
#include "game/Settings.h"
#include "physics/Physics.h"
#include "platform/PrefsService.h"
#include "render/Display.h"
#include "runners/RunnerLayers.h"
#include "sdk/AnalyticsLog.h"
#include "sdk/SdkServices.h"
#include "vcam/VcamSystem.h"

namespace app {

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
    display.shaderCache = options.shaderCache.empty()    ? eng::render::DefaultShaderCache()
                          : options.shaderCache == "none" ? std::string()
                                                           : options.shaderCache;
    if (ScreenshotOnly(options) && display.width == 0 && display.height == 0) {
        // Simulate at the size the last frame is drawn at, so screen-space motion lands right.
        display.width = 540;
        display.height = 960;
    }
    return display;
}

std::vector<eng::PrefsKey> SaveKeys() {
    constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
    return {{"level", 0, kMax}, {"failedLevel", -1, kMax}, {"lastLevel", 0, kMax},
            {"coins", 0, kMax}, {"muted", 0, 1},           {"reducedMotion", 0, 1}};
}

bool InstallServices(eng::Engine& engine, const Options& options) {
    // Saved progress first: nothing may read it before it is open. Developer modes keep theirs
    // in memory unless told otherwise, so tools never touch the player's progress.
    const bool playerRun = !IsDeveloperRun(options);
    std::string prefsPath = options.prefsPath;
    if (prefsPath.empty() && playerRun) prefsPath = eng::PrefsStore::DefaultPath();
    auto prefs = std::make_unique<eng::PrefsStore>(prefsPath, SaveKeys());
    // The durable save runs beside the frames, never inside one (the finish saves).
    prefs->WriteInBackground();
    eng::prefs::Install(engine, std::move(prefs));
    std::string analyticsPath = options.analyticsPath;
    if (analyticsPath.empty() && playerRun) analyticsPath = eng::sdk::AnalyticsLog::DefaultPath();
    // The game's record keeps a few events in memory (the file has them all), each reusing
    // the room of one dropped before it: recording the finish allocates nothing.
    // Its lines are written by a thread of its own, as the save is: the finish records one.
    eng::sdk::Install(engine, {analyticsPath, MH_VERSION, 32}).analytics().WriteInBackground();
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

bool IsDeveloperRun(const Options& options) {
    return options.headless || options.offscreen || !options.replayPath.empty() ||
           !options.recordPath.empty() || !options.taps.empty() || options.reportJson ||
           options.level >= 0 || !options.screenshot.empty() || !options.inspect.empty() ||
           options.watch || options.scene != "Boot";
}

void SetUpLayerCollisions() {
    // The coin plane is only ever aimed at by rays, and coins never pick each other up.
    const int coinPlane = eng::layers::NameToLayer("CoinPlane");
    for (int layer = 0; layer < eng::layers::kCount; ++layer)
        eng::physics::IgnoreLayerCollision(coinPlane, layer);
    eng::physics::IgnoreLayerCollision("Collectible", "Collectible");
    // Turning pieces and sliding saws are kinematic bodies, which meet triggers: the pieces'
    // layers (and "Default", where a piece steps while the player leaves it) pick up no coins.
    for (const char* piece : {"Default", "StickableRed", "StickableBlue", "Obstacle", "Finish"})
        eng::physics::IgnoreLayerCollision("Collectible", piece);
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

}  // namespace app
