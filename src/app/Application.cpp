#include "app/Application.h"

#include <chrono>
#include <thread>

#include "app/Boot.h"
#include "core/Engine.h"
#include "core/Log.h"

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

int Run(const Options& options) {
    RegisterBootScene();
    eng::EngineConfig config;
    config.seed = options.seed;
    eng::Engine engine(config);

    if (!options.headless)
        eng::log::Info("No window yet: running headless at a fixed frame step");
    engine.RequestLoad(options.scene);
    engine.PerformPendingLoad();

    using clock = std::chrono::steady_clock;
    for (int64_t frame = 0; options.frames < 0 || frame < options.frames; ++frame) {
        auto start = clock::now();
        engine.Frame(options.frameDelta);
        if (engine.quitRequested()) break;
        if (!options.headless) Pace(start, engine.time().targetFrameRate);
    }
    engine.NotifyAppQuit();
    return 0;
}

}  // namespace app
