// Runs the game: creates the engine, opens the boot scene and drives the frame loop.
#pragma once

#include <cstdint>
#include <string>

namespace app {

struct Options {
    bool headless = false;   ///< no window, GPU or sound; fixed frame step, as fast as possible
    int64_t frames = -1;     ///< stop after this many frames (-1: until quit)
    uint32_t seed = 12345;   ///< random seed
    std::string scene = "Boot";
    float frameDelta = 1.0f / 60.0f;  ///< the fixed frame step of headless runs
};

/// Runs until quit or the frame limit; returns the process exit code.
int Run(const Options& options);

}  // namespace app
