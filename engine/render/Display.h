// Run modes: a window (SDL2), an offscreen GL context (screenshots in CI), or headless without
// GL. Install once after making the engine; then each frame: PumpEvents, Engine::Frame.
#pragma once

#include <functional>
#include <string>

#include "core/Engine.h"

namespace eng::render {

enum class DisplayMode {
    Windowed,   ///< a resizable, high-DPI window with vsync
    Offscreen,  ///< SDL's offscreen driver: GL without a display
    Headless,   ///< no GL: nothing is drawn, camera math uses the configured size
};

struct DisplayConfig {
    DisplayMode mode = DisplayMode::Windowed;
    /// Pixels; 0 takes the mode's default: 540x960 windowed and offscreen, 1080x1920 headless.
    int width = 0;
    int height = 0;
    bool fullscreen = false;
    /// An OpenGL ES 3.0 context instead of OpenGL 3.3 core.
    bool gles = false;
    bool vsync = true;
    /// Multisampling of the scene (1: none).
    int samples = 4;
    /// A folder that keeps the linked shader programs between runs, so that a start skips
    /// compiling them (render/detail/ProgramCache.h); empty: compiled at every start.
    std::string shaderCache;
    std::string title = "Magnet Hop";
};

/// The platform's folder for compiled shaders: XDG_CACHE_HOME/magnethop/shaders, or
/// ~/.cache/magnethop/shaders without it. Neither the player's save nor anything they keep.
std::string DefaultShaderCache();

/// Adds the renderer and the pointer input to the engine and opens the display. False (with
/// the reason logged) when the window or context cannot be made; the renderer then stays
/// headless.
bool Install(Engine& engine, const DisplayConfig& config);
/// Handles window events and feeds the pointer. False once the user asked to quit.
bool PumpEvents();
/// Writes the last drawn frame as PNG. False (logged) headless or when writing fails.
bool SaveScreenshot(const std::string& path);

/// Keys the window passes on to developer tools; the game itself is played with the pointer.
enum class Key { Other, F4, F5, F6, Up, Down, Left, Right, PageUp, PageDown, Home, End, Enter, P, Pause };
using KeyListener = std::function<void(Key key, bool repeat)>;
using KeyListenerId = int;
/// Called from PumpEvents for every key press in the window (F3 toggles the overlay first),
/// held-key repeats included, in the order listeners were added. Process-wide.
KeyListenerId AddKeyListener(KeyListener listener);
void RemoveKeyListener(KeyListenerId id);

}  // namespace eng::render
