// A fresh engine for one test: build objects, step frames, advance time, read the log.
//
//   eng::TestWorld w;
//   auto& go = w.Create("Player");
//   w.Advance(2.0f);
#pragma once

#include <string>
#include <string_view>

#include "core/Engine.h"
#include "core/Log.h"

namespace eng {

class TestWorld {
public:
    explicit TestWorld(EngineConfig config = {}, float frameDelta = 1.0f / 60.0f);
    ~TestWorld();

    Engine& engine() { return *engine_; }
    GameObject& Create(std::string name, Transform* parent = nullptr);
    /// Runs `frames` frames of the fixed frame duration.
    void Step(int frames = 1);
    /// Runs as many frames as `seconds` takes (rounded to the nearest frame).
    void Advance(float seconds);
    /// Loads a registered scene at once, as the frame loop would between frames.
    void Load(const std::string& scene);
    /// Captured log entries containing the text.
    int LogCount(std::string_view text) const { return log::CountContaining(text); }
    float frameDelta() const { return frameDelta_; }

private:
    std::unique_ptr<Engine> engine_;
    float frameDelta_;
};

}  // namespace eng
