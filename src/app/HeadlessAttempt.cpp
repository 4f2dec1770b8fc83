/*
 * Runs a level attempt without a window, one fixed step at a time. Both constructors settle the
 * options and then share Open, which builds the engine and stores the progress that the level is
 * chosen by. Start must succeed before Play and Frame are of use.
 */
#include "app/HeadlessAttempt.h"

#include "app/GameTypes.h"
#include "core/Engine.h"
#include "platform/PointerInput.h"
#include "platform/PrefsService.h"
#include "render/Display.h"
#include "render/Screen.h"
#include "ui/HudShowcase.h"

namespace app {

HeadlessAttempt::HeadlessAttempt(const Options& options) : options_(options) {
    if (options_.level < 0) options_.level = 0;
    Open(-1, -1);
}

HeadlessAttempt::HeadlessAttempt(const Options& options, const Replay& replay) : options_(options) {
    options_.level = replay.level;
    options_.seed = replay.seed;
    options_.frameDelta = replay.frameDelta;
    Open(replay.failedLevel, replay.lastLevel);
    // Set after Open, so the replay's own screen size has the last word.
    eng::render::SetScreenSize(replay.input.screenWidth, replay.input.screenHeight);
}

// The preferences need the installed services, and must be written before Start loads the scene. A
// negative lastLevel is not stored at all.
void HeadlessAttempt::Open(int failedLevel, int lastLevel) {
    options_.headless = true;
    options_.offscreen = false;
    options_.screenshot.clear();
    RegisterAllTypes();
    eng::ui::RegisterHudShowcaseScene();
    eng::EngineConfig config;
    config.seed = options_.seed;
    engine_ = std::make_unique<eng::Engine>(config);
    InstallServices(*engine_, options_);
    eng::PrefsStore& prefs = eng::prefs::Store();
    prefs.SetInts({{"level", options_.level}, {"failedLevel", failedLevel}});
    if (lastLevel >= 0) prefs.SetInt("lastLevel", lastLevel);
}

// The quit notice goes out while the engine still exists.
HeadlessAttempt::~HeadlessAttempt() {
    if (engine_) engine_->NotifyAppQuit();
}

bool HeadlessAttempt::Start(int64_t maxFrames) {
    engine_->RequestLoad(options_.scene);
    engine_->PerformPendingLoad();
    for (int64_t i = 0; i < maxFrames && !watch_.started(); ++i) {
        eng::render::PumpEvents();
        engine_->Frame(options_.frameDelta);
        watch_.AfterFrame(options_.frameDelta);
    }
    // Start-up frames are not counted, so script frame 0 is the next one run.
    frame_ = 0;
    return watch_.started();
}

void HeadlessAttempt::Play(const eng::input::InputScript& script) {
    eng::input::PointerInput::Get().Play(script, true);
}

void HeadlessAttempt::Frame() {
    eng::render::PumpEvents();
    engine_->Frame(options_.frameDelta);
    watch_.AfterFrame(options_.frameDelta);
    ++frame_;
}

eng::input::InputScript TapFrameScript(const std::vector<int64_t>& frames, int width, int height) {
    eng::input::InputScript s;
    s.screenWidth = width;
    s.screenHeight = height;
    // For 1280 by 720 this is (640, 360).
    const eng::Vec2 centre(static_cast<float>(width) * 0.5f, static_cast<float>(height) * 0.5f);
    for (int64_t f : frames) s.Tap(f, centre, 1);
    return s;
}

}  // namespace app
