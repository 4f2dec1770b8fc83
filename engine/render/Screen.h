// The size of the screen in pixels: the window's drawable size when there is one, otherwise the
// configured size of the offscreen or headless display (1080x1920 unless set).
#pragma once

#include "core/Math.h"

namespace eng::render {

struct ScreenSize {
    int width = 1080;
    int height = 1920;
};

/// The current screen size in pixels (the installed renderer's, or the default).
ScreenSize Screen();
/// Sets the screen size used where there is no window (headless and offscreen runs).
void SetScreenSize(int width, int height);

}  // namespace eng::render
