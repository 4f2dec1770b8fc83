// The browser entry point: the same game and services as the desktop binary, driven by the
// page's animation frames instead of a blocking loop. The page (engine/platform/web/) mounts the
// browser's storage before this runs and reads the state exported at the bottom.
//
// Query parameters: `level=N` starts at level counter N with progress kept in memory only (a
// developer mode never touches the player's save); `replay=PATH` plays a shipped replay file as
// the desktop `--replay` does; `hold=1` steps at the fixed frame time and stops once "Main" is up
// until the page asks for more frames (tests deliver real touch events at exact frames);
// `fixed=1` steps at the fixed frame time without holding; `quality=N` holds the scene's detail
// at step N of the adaptive ladder (0: the best) instead of following the frame time.
#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "app/Application.h"
#include "app/GameTypes.h"
#include "app/Session.h"
#include "audio/AudioSystem.h"
#include "core/Engine.h"
#include "core/Log.h"
#include "game/GameController.h"
#include "game/Reward.h"
#include "physics/Rigidbody.h"
#include "platform/BrowserPage.h"
#include "platform/Haptics.h"
#include "platform/PointerInput.h"
#include "platform/PrefsService.h"
#include "player/PlayerController.h"
#include "render/Display.h"
#include "render/Renderer.h"
#include "ui/Graphic.h"
#include "ui/UiSystem.h"

namespace {

constexpr const char* kAssetRoot = "/assets";

template <typename T>
T* FindFirst() {
    auto found = eng::FindObjectsOfType<T>();
    return found.empty() ? nullptr : found.front();
}

/// Mean, median, 95th percentile and worst of a list of milliseconds.
nlohmann::json Summary(const std::vector<double>& ms) {
    if (ms.empty()) return {{"frames", 0}};
    std::vector<double> sorted = ms;
    std::sort(sorted.begin(), sorted.end());
    double sum = 0;
    for (double v : ms) sum += v;
    auto at = [&](double q) { return sorted[static_cast<size_t>(q * (sorted.size() - 1))]; };
    return {{"frames", ms.size()}, {"meanMs", sum / ms.size()}, {"p50Ms", at(0.5)},
            {"p95Ms", at(0.95)}, {"maxMs", sorted.back()}};
}

/// Frame times of a measured stretch: the game's work on the main thread, and the time from
/// one frame's start to the next (what the player sees: it includes the browser drawing).
struct FrameTimes {
    std::vector<double> work, interval;
    double lastStart = 0;
};

struct Game {
    std::unique_ptr<eng::Engine> engine;
    app::Options options;
    bool windowed = false;
    bool fixedStep = false;
    bool held = false;          ///< the page steps the frames
    int64_t holdUntil = -1;     ///< with `held`: run while the pointer's next poll is before this
    int64_t mainPoll = -1;      ///< the pointer's next poll when "Main" came up
    bool replaying = false;
    app::Replay replay;
    bool drewFirst = false;
    int64_t savedWrites = 0;
    bool measureFrames = false;  ///< time each frame
    FrameTimes frameTimes;
    double last = 0;
    eng::render::ScreenSize touchScreen{0, 0};  ///< the screen the touch size was set for
};

Game web;

/// A fingertip's worth of screen pixels (48 CSS pixels) is the smallest touch target; set
/// again whenever the screen changes, since the pixels per CSS pixel may have changed with it.
void FitTouchTargets() {
    const eng::render::ScreenSize screen = eng::render::Renderer::Get().screen();
    if (screen.width == web.touchScreen.width && screen.height == web.touchScreen.height) return;
    web.touchScreen = screen;
    double cssWidth = 0, cssHeight = 0;
    if (emscripten_get_element_css_size("#canvas", &cssWidth, &cssHeight) != EMSCRIPTEN_RESULT_SUCCESS ||
        cssWidth <= 0)
        return;
    eng::ui::UiSystem::Get().minTouchTarget = static_cast<float>(48.0 * screen.width / cssWidth);
}

void Step() {
    const bool mainUp = web.mainPoll >= 0;
    auto& pointer = eng::input::PointerInput::Get();
    if (web.held && mainUp && pointer.frame() >= web.holdUntil) return;

    const double start = emscripten_get_now();
    // The browser calls at the display's rate; a lower target (the battery saver's 30) skips
    // calls until its frame is due. A little early counts, so that 30 on a 60 Hz display is
    // every other call, not every third.
    const int fps = web.engine->time().pacedFrameRate();
    if (!web.held && fps > 0 && web.last > 0 && start - web.last < 1000.0 / fps - 4.0) return;
    if (!eng::render::PumpEvents()) return;
    FitTouchTargets();
    float dt = web.options.frameDelta;
    if (!web.fixedStep && web.last > 0) {
        dt = static_cast<float>((start - web.last) / 1000.0);
        if (dt <= 0.0f) dt = web.options.frameDelta;
        dt = std::min(dt, 0.1f);
    }
    web.last = start;
    web.engine->Frame(dt);
    if (web.measureFrames) {
        FrameTimes& t = web.frameTimes;
        t.work.push_back(emscripten_get_now() - start);
        if (t.lastStart > 0) t.interval.push_back(start - t.lastStart);
        t.lastStart = start;
    }

    if (!mainUp && FindFirst<GameController>()) {
        // "Main" is up: replays count their frames from here, as on the desktop.
        web.mainPoll = pointer.frame();
        web.holdUntil = web.mainPoll;
        if (web.replaying) pointer.Play(web.replay.input, true);
    }
    if (!web.drewFirst && web.windowed) {
        web.drewFirst = true;
        eng::web::ReportFirstFrame();
    }
    // A save is durable once it is in the browser's storage, not only in the page's memory.
    const int64_t writes = eng::prefs::Store().writeCount();
    if (writes != web.savedWrites) {
        web.savedWrites = writes;
        eng::web::PersistSaves();
    }
}

int IntParameter(const char* name, int fallback) {
    std::string text = eng::web::QueryParameter(name);
    if (text.empty()) return fallback;
    try {
        return std::stoi(text);
    } catch (...) {
        eng::log::Warning(fmt::format("Query parameter '{}={}' is not a number; ignored.", name, text));
        return fallback;
    }
}

}  // namespace

extern "C" {

/// The page's view of the game, as one JSON object (a string owned by the game).
EMSCRIPTEN_KEEPALIVE const char* mh_status() {
    static std::string text;
    if (!web.engine) return "{}";  // before main() has made the engine
    nlohmann::json j;
    auto& pointer = eng::input::PointerInput::Get();
    j["poll"] = pointer.frame();
    j["mainPoll"] = web.mainPoll;
    j["held"] = web.held && web.mainPoll >= 0 && pointer.frame() >= web.holdUntil;
    j["windowed"] = web.windowed;
    eng::render::ScreenSize screen = eng::render::Renderer::Get().screen();
    j["screen"] = {screen.width, screen.height};
    j["saveWrites"] = eng::prefs::Store().writeCount();
    j["savePath"] = eng::prefs::Store().path();
    j["level"] = eng::prefs::GetInt("level", 0);
    j["coinsStored"] = eng::prefs::GetInt("coins", 0);
    j["audio"] = eng::audio::System().backend().name();
    j["soundsPlaying"] = eng::audio::System().backend().PlayingCount();
    if (GameController* gc = FindFirst<GameController>()) {
        j["state"] = GameStateName(gc->gameState);
        j["levelNumber"] = gc->currLevelIndex + 1;
        j["coins"] = game::SaturatingAdd(gc->coins, gc->currLevelCoins);
    }
    if (PlayerController* player = FindFirst<PlayerController>()) {
        const eng::Vec3 p = player->transform().position();
        j["playerPosition"] = {p.x, p.y, p.z};
        j["speed"] = player->rb ? glm::length(player->rb->velocity()) : 0.0f;
        j["players"] = eng::FindObjectsOfType<PlayerController>().size();
    }
    const eng::render::Renderer& renderer = eng::render::Renderer::Get();
    j["quality"] = {{"adaptive", renderer.adaptiveQuality},
                    {"level", renderer.adaptive().level()},
                    {"sceneScale", renderer.quality.sceneScale},
                    {"samples", renderer.quality.samples},
                    {"maxShadowResolution", renderer.quality.maxShadowResolution}};
    j["paused"] = eng::time::Paused();
    j["time"] = eng::time::Time();
    j["frameRateCap"] = web.engine->time().frameRateCap;
    j["pacedFrameRate"] = web.engine->time().pacedFrameRate();
    j["vibrations"] = eng::haptics::Get().count;
    j["vibrationsOn"] = eng::haptics::Enabled();
    if (web.measureFrames)
        j["frameTimes"] = {{"work", Summary(web.frameTimes.work)},
                           {"interval", Summary(web.frameTimes.interval)}};
    text = j.dump();
    return text.c_str();
}

/// The UI's click targets as laid out this frame: path and rectangle (screen pixels, origin
/// bottom-left, before widening to the smallest touch target), top-most last; and that size.
EMSCRIPTEN_KEEPALIVE const char* mh_touch_targets() {
    static std::string text;
    if (!web.engine) return "{}";
    eng::ui::UiSystem& ui = eng::ui::UiSystem::Get();
    nlohmann::json list = nlohmann::json::array();
    for (const auto& [graphic, r] : ui.ClickTargets())
        list.push_back({{"path", graphic->gameObject().Path()}, {"rect", {r.x, r.y, r.width, r.height}}});
    text = nlohmann::json{{"minTouchTarget", ui.minTouchTarget}, {"targets", list}}.dump();
    return text.c_str();
}

/// The path of the click target a press at this screen pixel (origin bottom-left) would reach,
/// or "" (a press on the game, or on a panel's background).
EMSCRIPTEN_KEEPALIVE const char* mh_touch_hit(float x, float y) {
    static std::string text;
    text.clear();
    if (!web.engine) return "";
    eng::ui::UiSystem& ui = eng::ui::UiSystem::Get();
    eng::ui::Graphic* hit = ui.Raycast(eng::Vec2(x, y));
    if (!hit) return "";
    for (const auto& [graphic, r] : ui.ClickTargets())
        if (graphic == hit) text = hit->gameObject().Path();
    return text.c_str();
}

/// With `hold=1`: runs until the pointer's next poll is `poll`, then stops again.
EMSCRIPTEN_KEEPALIVE void mh_run_until(int poll) { web.holdUntil = poll; }

/// Starts (and clears) or stops timing frames.
EMSCRIPTEN_KEEPALIVE void mh_measure_frames(int on) {
    web.measureFrames = on != 0;
    if (web.measureFrames) web.frameTimes = FrameTimes{};
}

}  // extern "C"

int main() {
    app::Options& options = web.options;
    options.assetRoot = kAssetRoot;
    options.gles = true;  // WebGL 2 is GLES 3.0
    options.seed = static_cast<uint32_t>(IntParameter("seed", static_cast<int>(options.seed)));
    options.level = IntParameter("level", -1);
    std::string replayPath = eng::web::QueryParameter("replay");
    web.held = IntParameter("hold", 0) != 0;
    web.fixedStep = web.held || IntParameter("fixed", 0) != 0;
    if (!replayPath.empty()) {
        std::string error;
        if (!web.replay.Load(std::string(kAssetRoot) + "/" + replayPath, error)) {
            eng::log::Error(error);
            eng::web::ShowFatal(error);
            return 1;
        }
        web.replaying = true;
        web.fixedStep = true;
        options.level = web.replay.level;
        options.seed = web.replay.seed;
        options.frameDelta = web.replay.frameDelta;
    }
    // Developer modes keep progress in memory: they never touch the player's save.
    if (options.level >= 0) options.prefsPath = "/tmp/magnethop-dev/prefs.json";

    app::RegisterAllTypes();
    eng::EngineConfig config;
    config.seed = options.seed;
    web.engine = std::make_unique<eng::Engine>(config);
    web.windowed = app::InstallServices(*web.engine, options);
    if (!web.windowed) {
        eng::web::ShowFatal("Magnet Hop could not start WebGL 2 on this device (the browser "
                            "refused the graphics context). Please try another browser.");
        return 1;
    }
    eng::render::Renderer& renderer = eng::render::Renderer::Get();
    const int pinned = IntParameter("quality", -1);
    renderer.adaptiveQuality = pinned < 0;
    if (pinned >= 0) {
        renderer.quality =
            eng::render::AdaptiveQuality::Ladder()[static_cast<size_t>(std::clamp(
                pinned, 0, static_cast<int>(eng::render::AdaptiveQuality::Ladder().size()) - 1))];
    }
    eng::PrefsStore& prefs = eng::prefs::Store();
    if (web.replaying) {
        prefs.SetInt("level", web.replay.level);
        prefs.SetInt("failedLevel", web.replay.failedLevel);
        prefs.SetInt("lastLevel", web.replay.lastLevel);
        eng::render::SetScreenSize(web.replay.input.screenWidth, web.replay.input.screenHeight);
    } else if (options.level >= 0) {
        prefs.SetInt("level", options.level);
        prefs.SetInt("failedLevel", -1);
    }
    web.savedWrites = prefs.writeCount();
    web.engine->RequestLoad(options.scene);
    web.engine->PerformPendingLoad();
    emscripten_set_main_loop(Step, 0, 1);
    return 0;
}
