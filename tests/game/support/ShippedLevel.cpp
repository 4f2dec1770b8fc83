/*
 * Runs the real game in-process from a recorded replay, so a test can step it and inspect it
 * between frames. The constructor brings the engine up to the first frame with a GameController;
 * from then on Frames is the one place that advances the engine and frame_, and UntilPanel steps
 * through it.
 */
#include "support/ShippedLevel.h"

#include <algorithm>
#include <filesystem>
#include <stdexcept>

#include "app/Application.h"
#include "app/GameTypes.h"
#include "platform/PointerInput.h"
#include "platform/PrefsService.h"

namespace testmain {

std::vector<std::string> ShippedReplays() {
    std::vector<std::string> out;
    for (const auto& entry :
         std::filesystem::directory_iterator(app::DefaultAssetRoot() + "/levels/replays"))
        if (entry.path().string().ends_with(".replay.json")) out.push_back(entry.path().string());
    // Directory iteration order is unspecified; sorting makes it the same on every run.
    std::sort(out.begin(), out.end());
    return out;
}

std::string ReplayName(const std::string& path) {
    std::string name = std::filesystem::path(path).filename().string();
    // Cuts at the first dot, since stem() would leave "level01.replay"; a name without a dot comes
    // back whole.
    return name.substr(0, name.find('.'));
}

ShippedLevel::ShippedLevel(const std::string& replayPath, bool withTaps) {
    std::string error;
    if (!replay_.Load(replayPath, error)) throw std::runtime_error(replayPath + ": " + error);
    app::RegisterAllTypes();
    eng::EngineConfig config;
    config.seed = replay_.seed;
    engine_ = std::make_unique<eng::Engine>(config);
    app::Options options;
    options.headless = true;  // progress in memory, no window, no sound device
    app::InstallServices(*engine_, options);
    // Progress must be stored after the services are installed and before Boot loads, so the
    // scenes start from the replay's values.
    eng::PrefsStore& prefs = eng::prefs::Store();
    prefs.SetInt("level", replay_.level);
    prefs.SetInt("failedLevel", replay_.failedLevel);
    prefs.SetInt("lastLevel", replay_.lastLevel);
    engine_->RequestLoad("Boot");
    engine_->PerformPendingLoad();
    // Boot hands over to Main within its first frames; taps count from Main's first frame.
    for (int i = 0; i < 10 && !controller(); ++i) engine_->Frame(replay_.frameDelta);
    if (!controller()) throw std::runtime_error("Main did not load");
    if (withTaps) eng::input::PointerInput::Get().Play(replay_.input, true);
}

ShippedLevel::~ShippedLevel() = default;

// Looked up on every call, because a scene reload replaces the controller and a kept pointer would
// dangle.
GameController* ShippedLevel::controller() const {
    auto found = eng::FindObjectsOfType<GameController>();
    return found.empty() ? nullptr : found.front();
}

void ShippedLevel::Frames(int count, const std::function<void(int)>& afterFrame) {
    for (int i = 0; i < count; ++i) {
        engine_->Frame(replay_.frameDelta);
        // The callback gets the index before the increment: 0 for the first frame after
        // construction, continuing across calls.
        if (afterFrame) afterFrame(frame_);
        ++frame_;
    }
}

// The limit counts from this call, the result from construction. Frames has already incremented
// frame_, so a panel up after the very first frame gives 1, where a callback would have seen 0.
int ShippedLevel::UntilPanel(int limit) {
    for (int i = 0; i < limit; ++i) {
        Frames(1);
        GameController* gc = controller();
        if (gc && (gc->gameState == GAME_STATE::LEVEL_COMPLETE_PANEL ||
                   gc->gameState == GAME_STATE::LEVEL_FAILED_PANEL))
            return frame_;
    }
    return -1;
}

}  // namespace testmain
