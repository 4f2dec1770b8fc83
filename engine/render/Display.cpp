// The SDL display: a window or an offscreen context, its events, and the free display functions.
#include "render/Display.h"

#include <SDL.h>
#include <stb/stb_image_write.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "core/Files.h"
#include "core/Log.h"
#include "platform/PointerInput.h"
#include "render/Renderer.h"
#include "render/detail/Backend.h"
#include "render/detail/GlDevice.h"

namespace eng::render {
namespace {

// Connects SDL to the renderer, the pointer input and the key listeners. OpenBackend yields a
// backend whose window, context and device are ready; after that, each pump turns SDL's queue into
// pointer calls, key notifications and pause changes, then matches the renderer's screen size to
// the drawable. Drawing goes into the device's own framebuffer and is shown only when there is a
// visible window, while screenshots read that frame back. Key listeners live in one list for the
// process, apart from any backend.
struct KeyListenerEntry {
    KeyListenerId id;
    KeyListener fn;
};
std::vector<KeyListenerEntry>& KeyListeners() {
    // Built on first use, so a listener can be added even while other globals are still being
    // initialised.
    static std::vector<KeyListenerEntry> listeners;
    return listeners;
}

Key KeyOf(SDL_Keycode code) {
    switch (code) {
        case SDLK_F4: return Key::F4;
        case SDLK_F5: return Key::F5;
        case SDLK_F6: return Key::F6;
        case SDLK_UP: return Key::Up;
        case SDLK_DOWN: return Key::Down;
        case SDLK_LEFT: return Key::Left;
        case SDLK_RIGHT: return Key::Right;
        case SDLK_PAGEUP: return Key::PageUp;
        case SDLK_PAGEDOWN: return Key::PageDown;
        case SDLK_HOME: return Key::Home;
        case SDLK_END: return Key::End;
        // The main and the keypad Enter are one key to listeners.
        case SDLK_RETURN: case SDLK_KP_ENTER: return Key::Enter;
        case SDLK_p: return Key::P;
        case SDLK_PAUSE: return Key::Pause;
        default: return Key::Other;
    }
}

void NotifyKey(SDL_Keycode code, bool repeat) {
    const Key key = KeyOf(code);
    // Keys without a name in the enum, such as F11 and Escape, never reach the listeners.
    if (key == Key::Other) return;
    // By id: a listener may add or remove listeners.
    std::vector<KeyListenerId> ids;
    for (const KeyListenerEntry& l : KeyListeners()) ids.push_back(l.id);
    for (KeyListenerId id : ids) {
        // Looked up again for each id, as the previous listener may have changed the list. One
        // removed during this pass is skipped; one added during it first hears the next key.
        auto& all = KeyListeners();
        auto it = std::find_if(all.begin(), all.end(),
                               [id](const KeyListenerEntry& l) { return l.id == id; });
        if (it == all.end()) continue;
        // The copy keeps the function alive while it runs, even if it removes itself or makes the
        // vector reallocate.
        KeyListener fn = it->fn;
        fn(key, repeat);
    }
}

}  // namespace

namespace detail {
namespace {

// Owns the window, the context and the GL device. Open comes before any other call; if it stops
// halfway, the members not yet made stay null and the destructor releases the rest.
class SdlBackend : public Backend {
  public:
    ~SdlBackend() override {
        // GL objects go while their own context is current: a renderer switching devices has
        // made the new one's current already, and names are per context.
        if (context_) SDL_GL_MakeCurrent(window_, context_);
        // The order matters: the device's GL objects need the context, and the context needs its
        // window.
        device_.reset();
        if (context_) SDL_GL_DeleteContext(context_);
        if (window_) SDL_DestroyWindow(window_);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

    bool Open(const DisplayConfig& config, ScreenSize& screen, std::string& error) {
        // SDL reads the driver hint when its video part starts, so it must be set before
        // SDL_InitSubSystem.
        offscreen_ = config.mode == DisplayMode::Offscreen;
        if (offscreen_) SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
        // Touch reaches us as finger events; the mouse events SDL makes from them would
        // double every tap.
        SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            error = SDL_GetError();
            return false;
        }
        // Context attributes take effect only for windows and contexts made after them, so they
        // all precede SDL_CreateWindow.
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK,
                            config.gles ? SDL_GL_CONTEXT_PROFILE_ES : SDL_GL_CONTEXT_PROFILE_CORE);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        // Together with the major version this asks for ES 3.0 or core 3.3.
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, config.gles ? 0 : 3);
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);  // we draw into our own framebuffer
        int w = config.width > 0 ? config.width : 540;
        int h = config.height > 0 ? config.height : 960;
        int x = SDL_WINDOWPOS_CENTERED, y = SDL_WINDOWPOS_CENTERED;
        Uint32 flags = SDL_WINDOW_OPENGL;
        SDL_DisplayMode desktop{};
        if (offscreen_) {
            flags |= SDL_WINDOW_HIDDEN;
        } else {
            flags |= SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
            // If the desktop's mode cannot be read, the window opens at the configured size
            // instead of failing.
            if (config.fullscreen && SDL_GetDesktopDisplayMode(0, &desktop) == 0) {
                // Asked for the desktop's size outright: without a window manager to honour
                // the full-screen flag, the window would keep the windowed size.
                flags |= SDL_WINDOW_FULLSCREEN_DESKTOP | SDL_WINDOW_BORDERLESS;
                w = desktop.w;
                h = desktop.h;
                x = y = 0;
            }
        }
        window_ = SDL_CreateWindow(config.title.c_str(), x, y, w, h, flags);
        if (!window_) {
            error = SDL_GetError();
            return false;
        }
        context_ = SDL_GL_CreateContext(window_);
        if (!context_) {
            error = fmt::format("{} context: {}", config.gles ? "GLES 3.0" : "GL 3.3 core",
                                SDL_GetError());
            return false;
        }
        SDL_GL_MakeCurrent(window_, context_);
        // An interval of -1 is adaptive sync: a late frame is shown at once instead of waiting for
        // the next refresh. Drivers may refuse it, and then plain vsync is asked for.
        if (!offscreen_ && config.vsync && SDL_GL_SetSwapInterval(-1) != 0)
            SDL_GL_SetSwapInterval(1);
        device_ = std::make_unique<GlDevice>();
        // Needs the context to be current already.
        if (!device_->Init(config.gles, config.samples, config.shaderCache, error)) return false;
        // Offscreen, the size asked for is the size in pixels. A window is sized in points, and a
        // high-DPI screen may give it more pixels: 540x960 points at scale 2 draw at 1080x1920.
        if (offscreen_) {
            screen = {w, h};
        } else {
            SDL_GL_GetDrawableSize(window_, &screen.width, &screen.height);
        }
        return true;
    }

    void Draw(const FrameData& frame, const TextureStore& textures, ScreenSize screen,
              FrameStats& stats) override {
        // GL calls go to whichever context is current, and another backend may have made its own
        // current since the last frame.
        SDL_GL_MakeCurrent(window_, context_);
        device_->Draw(frame, textures, screen, stats);
        if (!offscreen_) {
            int dw = 0, dh = 0;
            // Asked anew each frame, since the window may have been resized after the screen size
            // was last followed.
            SDL_GL_GetDrawableSize(window_, &dw, &dh);
            device_->Present(dw, dh);
            SDL_GL_SwapWindow(window_);
        }
    }

    // Window points (origin top-left) to drawable pixels (origin bottom-left).
    Vec2 ToPixels(float x, float y, const Renderer& r) const {
        int ww = 1, wh = 1;
        SDL_GetWindowSize(window_, &ww, &wh);
        ScreenSize s = r.screen();
        // Scales by the renderer's screen size, so pointer positions match what the cameras use.
        // In a 540x960 window with a 1080x1920 screen, a click at (100, 50) becomes (200, 1820).
        // The lower bound of 1 avoids dividing by a zero window size.
        float sx = static_cast<float>(s.width) / std::max(ww, 1);
        float sy = static_cast<float>(s.height) / std::max(wh, 1);
        return Vec2(x * sx, s.height - y * sy);
    }
    Vec2 DeltaToPixels(float dx, float dy, const Renderer& r) const {
        // Subtracting two mapped points cancels the shifted origin and leaves the scale and the
        // flipped y: at scale 2, a move of 5 points down becomes -10 pixels.
        Vec2 a = ToPixels(0, 0, r), b = ToPixels(dx, dy, r);
        return b - a;
    }

    /// The frame is drawn at the drawable's size in pixels, whatever was asked for: a resize,
    /// a full-screen change or a high-DPI screen is followed even where no event told of it.
    void FollowDrawable(Renderer& r) {
        if (offscreen_) return;
        int dw = 0, dh = 0;
        SDL_GL_GetDrawableSize(window_, &dw, &dh);
        ScreenSize s = r.screen();
        // A drawable without area is ignored, so the last usable size stays in force. Comparing
        // first avoids setting the same size on every pump.
        if (dw > 0 && dh > 0 && (dw != s.width || dh != s.height)) r.SetScreenSize(dw, dh);
    }

    bool Pump(Renderer& r) override {
        input::PointerInput& pointer = input::PointerInput::Get();
        SDL_Event e;
        bool keepRunning = true;
        while (SDL_PollEvent(&e)) {
            switch (e.type) {
                case SDL_QUIT:
                    // The loop still drains the queue after a quit, so events behind it are
                    // delivered before false is returned.
                    keepRunning = false;
                    break;
                case SDL_WINDOWEVENT:
                    // An offscreen window is hidden by design, so hiding must not pause it.
                    if (e.window.event == SDL_WINDOWEVENT_MINIMIZED ||
                        e.window.event == SDL_WINDOWEVENT_HIDDEN)
                        paused_ = !offscreen_;
                    else if (e.window.event == SDL_WINDOWEVENT_RESTORED ||
                             e.window.event == SDL_WINDOWEVENT_SHOWN ||
                             e.window.event == SDL_WINDOWEVENT_MAXIMIZED)
                        paused_ = false;
                    else if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST)
                        pointer.PushFocusLost();
                    break;
                case SDL_KEYDOWN:
                    // Repeats are ignored: a held key would otherwise flip the overlay back and
                    // forth.
                    if (e.key.keysym.sym == SDLK_F3 && !e.key.repeat)
                        r.debugOverlay = !r.debugOverlay;
                    // Full screen answers to F11 and Alt+Enter. The key press goes on to NotifyKey
                    // below as well, so listeners receive Alt+Enter as Key::Enter.
                    if (!offscreen_ && !e.key.repeat &&
                        (e.key.keysym.sym == SDLK_F11 ||
                         (e.key.keysym.sym == SDLK_RETURN && (e.key.keysym.mod & KMOD_ALT))))
                        ToggleFullscreen();
                    // Escape on a desktop, the back button on a phone.
                    if ((e.key.keysym.sym == SDLK_ESCAPE || e.key.keysym.sym == SDLK_AC_BACK) &&
                        !e.key.repeat)
                        pointer.PushBack();
                    NotifyKey(e.key.keysym.sym, e.key.repeat != 0);
                    break;
                case SDL_MOUSEBUTTONDOWN:
                    // Mouse events that SDL made from a touch are dropped here too, as the finger
                    // events already report them. Only the left button counts as the pointer.
                    if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT)
                        pointer.PushMouseDown(ToPixels(e.button.x, e.button.y, r));
                    break;
                case SDL_MOUSEBUTTONUP:
                    if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT)
                        pointer.PushMouseUp(ToPixels(e.button.x, e.button.y, r));
                    break;
                case SDL_MOUSEMOTION:
                    // Moves are passed on whether or not a button is held.
                    if (e.motion.which != SDL_TOUCH_MOUSEID)
                        pointer.PushMouseMove(ToPixels(e.motion.x, e.motion.y, r),
                                              DeltaToPixels(e.motion.xrel, e.motion.yrel, r));
                    break;
                case SDL_FINGERDOWN:
                case SDL_FINGERUP:
                case SDL_FINGERMOTION: {
                    // Finger coordinates are 0..1 of the window, origin top-left.
                    ScreenSize s = r.screen();
                    // Being fractions, these scale straight to screen pixels without the window's
                    // size in points: (0.25, 0.1) on a 1080x1920 screen is (270, 1728).
                    Vec2 p(e.tfinger.x * s.width, (1.0f - e.tfinger.y) * s.height);
                    // SDL's y grows downward, so the movement changes sign as the position does.
                    Vec2 d(e.tfinger.dx * s.width, -e.tfinger.dy * s.height);
                    if (e.type == SDL_FINGERDOWN)
                        pointer.PushTouchDown(e.tfinger.fingerId, p);
                    else if (e.type == SDL_FINGERUP)
                        pointer.PushTouchUp(e.tfinger.fingerId, p);
                    else
                        pointer.PushTouchMove(e.tfinger.fingerId, p, d);
                    break;
                }
                default:
                    break;
            }
        }
        // Done once the queue is empty, so a resize seen in this pump applies to the positions of
        // the next one.
        FollowDrawable(r);
        return keepRunning;
    }

    void ToggleFullscreen() {
        // SDL's desktop flag includes the plain full-screen bit, so either kind of full screen
        // counts and is left by the toggle.
        const bool full = SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP;
        SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
        SDL_DisplayMode desktop{};
        // As in Open, the size is also set outright when entering full screen. The display is the
        // one the window is on, not always the first.
        if (!full && SDL_GetDesktopDisplayMode(SDL_GetWindowDisplayIndex(window_), &desktop) == 0) {
            SDL_SetWindowPosition(window_, 0, 0);
            SDL_SetWindowSize(window_, desktop.w, desktop.h);
        }
    }

    bool Read(std::vector<uint8_t>& rgba, int& w, int& h) override {
        // Reading back needs this window's context, just as drawing does.
        SDL_GL_MakeCurrent(window_, context_);
        return device_->Read(rgba, w, h);
    }

    bool paused() const override { return paused_; }
    std::string description() const override { return device_ ? device_->description() : ""; }

  private:
    SDL_Window* window_ = nullptr;
    SDL_GLContext context_ = nullptr;
    std::unique_ptr<GlDevice> device_;
    bool offscreen_ = false;
    bool paused_ = false;
};

}  // namespace

// On failure the half-opened backend is destroyed here, and `error` keeps the reason for the
// caller.
std::unique_ptr<Backend> OpenBackend(const DisplayConfig& config, ScreenSize& screen,
                                     std::string& error) {
    auto b = std::make_unique<SdlBackend>();
    if (!b->Open(config, screen, error)) return nullptr;
    return b;
}

}  // namespace detail

bool Renderer::SaveScreenshot(const std::string& path) {
    std::vector<uint8_t> rgba;
    int w = 0, h = 0;
    // Fails when there is no frame, so the size and pixels below are those of a drawn image.
    if (!ReadFrame(rgba, w, h)) {
        log::Error(fmt::format("No frame to save to '{}' (headless, or nothing drawn yet).", path));
        return false;
    }
    // A global of the image library: it stays in force for later PNGs written through it.
    stbi_write_png_compression_level = 3;  // screenshots are written often in tests; stay quick
    // Encoded in memory, then written beside the target and renamed over it: a reader never
    // sees half a PNG.
    std::string png;
    // The encoder may deliver its output in several pieces, so each is appended. The lambda
    // captures nothing, as the library takes a plain function pointer; the string arrives through
    // `context`.
    auto append = [](void* context, void* data, int size) {
        static_cast<std::string*>(context)->append(static_cast<const char*>(data),
                                                   static_cast<size_t>(size));
    };
    // Four bytes per pixel in tightly packed rows, hence the stride of w * 4.
    if (!stbi_write_png_to_func(append, &png, w, h, 4, rgba.data(), w * 4)) {
        log::Error(fmt::format("Cannot encode the screenshot '{}'.", path));
        return false;
    }
    std::string error;
    const bool written = files::WriteFileAtomic(path, png, &error);
    if (!written) {
        log::Error(fmt::format("Cannot write the screenshot: {}.", error));
        return false;
    }
    return true;
}

std::string DefaultShaderCache() {
    const char* cache = std::getenv("XDG_CACHE_HOME");
    // A variable that is set but empty counts as unset; otherwise the path would start at the file
    // system's root.
    if (cache && *cache) return std::string(cache) + "/magnethop/shaders";
    const char* home = std::getenv("HOME");
    // Without a home folder the cache lands under the current directory.
    return std::string(home && *home ? home : ".") + "/.cache/magnethop/shaders";
}

bool Install(Engine& engine, const DisplayConfig& config) {
    // Subsystems already present are reused, so calling this again opens the display anew without
    // adding duplicates.
    Renderer* r = engine.Get<Renderer>();
    if (!r) r = &engine.AddSubsystem<Renderer>();
    if (!engine.Get<input::PointerInput>()) engine.AddSubsystem<input::PointerInput>();
    if (r->Open(config)) return true;
    // The fallback keeps the configured size and changes only the mode, so the program can run on
    // without a picture. The result is still false, which tells the caller that the display it
    // asked for did not open.
    DisplayConfig headless = config;
    headless.mode = DisplayMode::Headless;
    r->Open(headless);
    return false;
}

bool PumpEvents() {
    Renderer* r = Renderer::TryGet();
    // True without a renderer: nobody can have asked to quit, and a main loop that tests this must
    // keep running.
    return r ? r->PumpEvents() : true;
}

KeyListenerId AddKeyListener(KeyListener listener) {
    // Ids count up from 1 and are not reused after a removal, so an id noted by NotifyKey cannot
    // come to mean a newer listener.
    static KeyListenerId next = 1;
    KeyListeners().push_back({next, std::move(listener)});
    return next++;
}

void RemoveKeyListener(KeyListenerId id) {
    auto& all = KeyListeners();
    // An unknown or already removed id changes nothing. A listener may call this on itself,
    // because NotifyKey runs a copy.
    all.erase(std::remove_if(all.begin(), all.end(),
                             [id](const KeyListenerEntry& l) { return l.id == id; }),
              all.end());
}

bool SaveScreenshot(const std::string& path) {
    Renderer* r = Renderer::TryGet();
    if (!r) {
        log::Error(fmt::format("No renderer: cannot save '{}'.", path));
        return false;
    }
    return r->SaveScreenshot(path);
}

}  // namespace eng::render
