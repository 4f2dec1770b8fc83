// Window events reach the pointer and the renderer: SDL events are injected in-process on the
// offscreen driver, as the window system would deliver them.
#include <SDL.h>
#include <gtest/gtest.h>

#include "core/TestWorld.h"
#include "platform/Input.h"
#include "render/Display.h"
#include "render/Graphics.h"
#include "render/Renderer.h"

namespace eng::render {
namespace {

// Feeds hand-made SDL events through the real queue and checks what comes out of the input state,
// the key listeners and the debug overlay. A test pushes events, calls PumpEvents to drain them,
// and for pointer, back and focus state then steps the world so that the new frame's input can be
// read. Key listeners and the overlay are checked right after pumping, without a step. The window
// is 200 by 400, and the expected pixel positions follow from that size.
class DisplayEvents : public ::testing::Test {
  protected:
    void SetUp() override {
        DisplayConfig cfg;
        cfg.mode = DisplayMode::Offscreen;
        cfg.width = 200;
        cfg.height = 400;
        ASSERT_TRUE(Install(world.engine(), cfg));
    }
    // SDL copies the event into its queue, so callers may change and push the same variable again.
    // A result of 1 means queued; 0 would mean an event filter dropped it.
    static void Push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); }
    static SDL_Event Mouse(Uint32 type, int x, int y) {
        SDL_Event e{};
        e.type = type;
        e.button.button = SDL_BUTTON_LEFT;
        // Any id other than SDL_TOUCH_MOUSEID marks a real mouse, which is what the ignore test
        // overrides.
        e.button.which = 0;
        e.button.x = x;
        e.button.y = y;
        return e;
    }
    TestWorld world;
};

TEST_F(DisplayEvents, MouseWindowPointsBecomePixelsFromTheBottomLeft) {
    Push(Mouse(SDL_MOUSEBUTTONDOWN, 30, 100));
    ASSERT_TRUE(PumpEvents());
    world.Step();
    EXPECT_TRUE(input::GetMouseButtonDown(0));
    // SDL counts y down from the top and the input counts it up from the bottom: 400 - 100 = 300.
    EXPECT_EQ(input::mousePosition(), Vec3(30, 300, 0));
    SDL_Event move{};
    move.type = SDL_MOUSEMOTION;
    move.motion.x = 40;
    move.motion.y = 90;
    move.motion.xrel = 10;
    move.motion.yrel = -10;
    Push(move);
    Push(Mouse(SDL_MOUSEBUTTONUP, 40, 90));
    ASSERT_TRUE(PumpEvents());
    world.Step();
    EXPECT_TRUE(input::GetMouseButtonUp(0));
    EXPECT_EQ(input::mousePosition(), Vec3(40, 310, 0));
    EXPECT_GT(input::GetAxis("Mouse X"), 0.0f);
    EXPECT_GT(input::GetAxis("Mouse Y"), 0.0f);  // moving up the window is +y
}

TEST_F(DisplayEvents, RightButtonAndTouchMadeMouseEventsAreIgnored) {
    // The position and press are otherwise valid, so only the button number can cause the event to
    // be ignored.
    SDL_Event right = Mouse(SDL_MOUSEBUTTONDOWN, 5, 5);
    right.button.button = SDL_BUTTON_RIGHT;
    Push(right);
    SDL_Event synthetic = Mouse(SDL_MOUSEBUTTONDOWN, 5, 5);
    synthetic.button.which = SDL_TOUCH_MOUSEID;
    Push(synthetic);
    ASSERT_TRUE(PumpEvents());
    world.Step();
    EXPECT_FALSE(input::GetMouseButton(0));
}

TEST_F(DisplayEvents, FirstFingerIsButtonZeroInScreenPixels) {
    SDL_Event f{};
    f.type = SDL_FINGERDOWN;
    f.tfinger.fingerId = 3;
    // Finger positions are fractions of the window, again from the top: x is 0.25 * 200 = 50 and y
    // is 400 - 0.25 * 400 = 300.
    f.tfinger.x = 0.25f;
    f.tfinger.y = 0.25f;
    Push(f);
    ASSERT_TRUE(PumpEvents());
    world.Step();
    EXPECT_TRUE(input::GetMouseButtonDown(0));
    EXPECT_EQ(input::mousePosition(), Vec3(50, 300, 0));
    // The other fields are kept, so the release carries the same finger id as the press.
    f.type = SDL_FINGERUP;
    Push(f);
    ASSERT_TRUE(PumpEvents());
    world.Step();
    EXPECT_TRUE(input::GetMouseButtonUp(0));
}

TEST_F(DisplayEvents, EscapeBackButtonAndFocusLossReachTheInputForOneFrame) {
    struct Case {
        const char* what;
        SDL_Event event;
        bool back, focus;
    };
    SDL_Event escape{}, back{}, repeat{}, focus{}, other{};
    escape.type = back.type = repeat.type = other.type = SDL_KEYDOWN;
    escape.key.keysym.sym = SDLK_ESCAPE;
    back.key.keysym.sym = SDLK_AC_BACK;
    repeat.key.keysym.sym = SDLK_ESCAPE;
    repeat.key.repeat = 1;
    other.key.keysym.sym = SDLK_SPACE;
    focus.type = SDL_WINDOWEVENT;
    focus.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    for (const Case& c : {Case{"escape", escape, true, false}, Case{"back", back, true, false},
                          Case{"held escape", repeat, false, false},
                          Case{"space", other, false, false}, Case{"focus", focus, false, true}}) {
        Push(c.event);
        ASSERT_TRUE(PumpEvents());
        world.Step();
        EXPECT_EQ(input::GetBackDown(), c.back) << c.what;
        EXPECT_EQ(input::FocusLost(), c.focus) << c.what;
        // A second step with no new event must clear both flags, or one press would act on several
        // frames.
        world.Step();
        EXPECT_FALSE(input::GetBackDown() || input::FocusLost()) << c.what << ": one frame only";
    }
}

TEST_F(DisplayEvents, KeyPressesReachTheKeyListenersInOrder) {
    std::vector<std::pair<Key, bool>> first, second;
    const KeyListenerId a = AddKeyListener([&](Key k, bool repeat) { first.push_back({k, repeat}); });
    const KeyListenerId b = AddKeyListener([&](Key k, bool repeat) { second.push_back({k, repeat}); });
    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    for (SDL_Keycode code : {SDLK_F4, SDLK_DOWN, SDLK_a, SDLK_F6, SDLK_p}) {
        key.key.keysym.sym = code;
        // Only F6 is marked as a held-key repeat, to show that listeners do receive repeats, along
        // with the flag that tells them apart.
        key.key.repeat = code == SDLK_F6;
        Push(key);
    }
    ASSERT_TRUE(PumpEvents());
    const std::vector<std::pair<Key, bool>> expected = {
        {Key::F4, false}, {Key::Down, false}, {Key::F6, true}, {Key::P, false}};  // 'a': no
    EXPECT_EQ(first, expected);
    EXPECT_EQ(second, expected);
    RemoveKeyListener(a);
    key.key.keysym.sym = SDLK_F4;
    key.key.repeat = 0;
    Push(key);
    ASSERT_TRUE(PumpEvents());
    // The removed listener stays at its four keys, while the other one gets the second F4 as its
    // fifth.
    EXPECT_EQ(first.size(), 4u);
    EXPECT_EQ(second.size(), 5u);
    // The callbacks hold references to this test's local vectors, so they must not stay registered
    // after it returns.
    RemoveKeyListener(b);
}

TEST_F(DisplayEvents, F3TogglesTheOverlayAndQuitEndsPumping) {
    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    key.key.keysym.sym = SDLK_F3;
    Push(key);
    ASSERT_TRUE(PumpEvents());
    EXPECT_TRUE(DebugOverlay());
    key.key.repeat = 1;  // held key: no toggle
    Push(key);
    ASSERT_TRUE(PumpEvents());
    EXPECT_TRUE(DebugOverlay());
    key.key.repeat = 0;
    Push(key);
    ASSERT_TRUE(PumpEvents());
    EXPECT_FALSE(DebugOverlay());
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    Push(quit);
    // A false result is how the quit request reaches the caller's loop.
    EXPECT_FALSE(PumpEvents());
}

}  // namespace
}  // namespace eng::render
