// The display behind a renderer: an SDL window or offscreen context with its GL device.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "render/Graphics.h"
#include "render/Screen.h"
#include "render/detail/FrameData.h"
#include "render/detail/TextureStore.h"

namespace eng::render {
struct DisplayConfig;
class Renderer;
}  // namespace eng::render

namespace eng::render::detail {

class Backend {
  public:
    virtual ~Backend() = default;
    /// Draws and presents one frame at the renderer's screen size.
    virtual void Draw(const FrameData& frame, const TextureStore& textures, ScreenSize screen,
                      FrameStats& stats) = 0;
    /// Window events; feeds the pointer and updates the screen size. False on quit.
    virtual bool Pump(Renderer& renderer) = 0;
    /// The last frame, RGBA8, top row first.
    virtual bool Read(std::vector<uint8_t>& rgba, int& w, int& h) = 0;
    /// Drawing pauses while the window is minimised.
    virtual bool paused() const = 0;
    /// The GL version and renderer in use.
    virtual std::string description() const = 0;
};

/// Opens a window or offscreen context per config; sets `screen` to its pixel size.
std::unique_ptr<Backend> OpenBackend(const DisplayConfig& config, ScreenSize& screen,
                                     std::string& error);

}  // namespace eng::render::detail
