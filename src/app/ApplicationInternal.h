// What the run (Application.cpp) and the services it installs (ApplicationServices.cpp) share:
// the display a run's options ask for. Private to src/app; Application.h is the contract.
#pragma once

#include "app/Application.h"
#include "render/Display.h"

namespace app {

/// A screenshot of a non-windowed run simulates headless and draws only the last frame.
bool ScreenshotOnly(const Options& options);
/// The display a run asks for: headless, offscreen or a window, at the size it was given.
eng::render::DisplayConfig DisplayFor(const Options& options);

}  // namespace app
