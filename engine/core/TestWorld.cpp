/*
 * Drives an engine by hand at a fixed frame duration, so that tests decide when frames and scene
 * loads happen.
 */
#include "core/TestWorld.h"

#include <cmath>

namespace eng {

TestWorld::TestWorld(EngineConfig config, float frameDelta) : frameDelta_(frameDelta) {
    // Cleared before the engine is built, so that LogCount can also see what its construction
    // logs.
    log::ClearCaptured();
    engine_ = std::make_unique<Engine>(config);
}

TestWorld::~TestWorld() { engine_.reset(); }

GameObject& TestWorld::Create(std::string name, Transform* parent) {
    return engine_->CreateObject(std::move(name), parent, nullptr);
}

void TestWorld::Step(int frames) {
    for (int i = 0; i < frames; ++i) engine_->Frame(frameDelta_);
}

void TestWorld::Advance(float seconds) {
    // Rounding absorbs float error: 2 s at 1/60 s gives 120 frames, where truncation could give
    // 119.
    Step(static_cast<int>(std::lround(seconds / frameDelta_)));
}

void TestWorld::Load(const std::string& scene) {
    engine_->RequestLoad(scene);
    engine_->PerformPendingLoad();
}

}  // namespace eng
