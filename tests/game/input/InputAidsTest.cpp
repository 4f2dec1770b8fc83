// The input hub's listeners: 3D buttons pressed through the pointer, the hand cursor, the tap
// counter and the virtual joystick.
#include <gtest/gtest.h>

#include "core/TestWorld.h"
#include "input/Button3D.h"
#include "input/HandCursor.h"
#include "input/InputController.h"
#include "input/PlayerInput.h"
#include "game/GameController.h"
#include "input/TapController.h"
#include "input/VirtualJoystick.h"
#include "physics/BoxCollider.h"
#include "platform/PointerInput.h"
#include "render/Camera.h"
#include "render/Screen.h"
#include "ui/Canvas.h"
#include "ui/Image.h"
#include "ui/RectTransform.h"
#include "ui/UiSystem.h"

using namespace eng;
using eng::input::InputScript;

namespace {

// Tests four receivers of pointer input by playing scripted pointer frames through the engine and
// checking what each component did. The fixture gives each test a fresh world with one
// InputController and a camera at z = -10. A test adds the component it needs, queues an
// InputScript with Play, which also steps the world, and then reads the component's state. The
// button's sinking and the tap counter's wrap-around are driven by calling the component directly,
// so no pointer is involved there.
struct InputAids : testing::Test {
    TestWorld w;
    InputController* hub = nullptr;
    Camera* camera = nullptr;

    // The screen size set here must match the factors in ScreenOf, or aimed taps would land on the
    // wrong pixels.
    void SetUp() override {
        render::SetScreenSize(1080, 1920);
        hub = w.Create("Input").AddComponent<InputController>();
        GameObject& cam = w.Create("Main Camera");
        cam.SetTag("MainCamera");
        cam.transform().SetPosition({0, 0, -10});
        camera = cam.AddComponent<Camera>();
    }
    // Script frames count from this call, so a later Play starts again at frame 0. Give enough
    // frames to reach the script's last entry.
    void Play(const InputScript& s, int frames) {
        input::PointerInput::Get().Play(s, true);
        w.Step(frames);
    }
    /// The screen pixel that shows this world point.
    Vec2 ScreenOf(Vec3 world) const {
        Vec3 v = camera->WorldToViewportPoint(world);
        // Viewport coordinates run from 0 to 1 across the screen: (0.5, 0.5) becomes pixel (540,
        // 960).
        return {v.x * 1080.0f, v.y * 1920.0f};
    }
};

struct Pressable {
    Button3D* button = nullptr;
    int raised = 0;
};

/// A unit cube button at the origin, on "Button", under a holder that sets its rest height.
Pressable MakeButton(TestWorld& w, const char* layer = "Button") {
    // The button's travel is checked in local position, 0 at rest, so it needs a parent of its
    // own.
    GameObject& holder = w.Create("Holder");
    GameObject& go = w.Create("Button", &holder.transform());
    go.SetLayer(layers::NameToLayer(layer));
    go.AddComponent<BoxCollider>();
    Pressable p;
    p.button = go.AddComponent<Button3D>();
    return p;
}

}  // namespace

TEST_F(InputAids, AThreeDButtonIsPressedOnlyWhenThePointerIsOverIt) {
    w.Create("Presser").AddComponent<PlayerInput>();
    struct Case {
        const char* what;
        Vec3 aim;  // a world point on the button's front face plane (z = -0.5)
        const char* layer;
        int presses;
    } cases[] = {
        {"on its face", {0.2f, 0.1f, -0.5f}, "Button", 1},
        {"a ray passing 0.05 beside it", {0.55f, 0.0f, -0.5f}, "Button", 1},
        {"a ray passing 0.2 beside it", {0.7f, 0.0f, -0.5f}, "Button", 0},
        {"on its face, but on another layer", {0.0f, 0.0f, -0.5f}, "Default", 0},
    };
    // The cube's face ends at x = 0.5, so aiming at 0.55 misses by 0.05 and still counts, while
    // 0.7 misses by 0.2 and doesn't. The press tolerance lies between the two.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Pressable p = MakeButton(w, c.layer);
        int presses = 0;
        p.button->onPressed.AddListener([&presses] { ++presses; });
        InputScript s;
        s.Tap(0, ScreenOf(c.aim), 1);
        Play(s, 3);
        EXPECT_EQ(presses, c.presses);
        // The next case builds its button at the same spot, so this one must be gone first.
        // Destroying the holder takes the button with it, once the world steps.
        Destroy(p.button->transform().parent()->gameObject());
        w.Step(30);
    }
}

TEST_F(InputAids, AThreeDButtonSinksSpringsBackAndRaisesItsEventOncePerPress) {
    Pressable p = MakeButton(w);
    int presses = 0;
    // The event is raised inside Press, after the pressed flag is set. That is why the count can
    // be checked below without advancing time.
    p.button->onPressed.AddListener([&] {
        ++presses;
        EXPECT_TRUE(p.button->pressed) << "raised at once, before the button moved";
    });
    Transform& t = p.button->transform();
    p.button->Press();
    p.button->Press();  // a second press while sinking is refused
    EXPECT_EQ(presses, 1);
    w.Advance(0.05f);
    p.button->Press();
    EXPECT_EQ(presses, 1);
    w.Advance(0.1f);  // 0.15 s: at the bottom, accepting presses again
    EXPECT_NEAR(t.localPosition().y, -0.5f, 1e-4f);
    EXPECT_FALSE(p.button->pressed);
    // The rise takes about 0.1 s, so 0.05 s lands between the bottom at -0.5 and rest at 0.
    w.Advance(0.05f);  // halfway up
    const float rising = t.localPosition().y;
    EXPECT_GT(rising, -0.5f);
    EXPECT_LT(rising, 0.0f);
    p.button->Press();  // accepted: the rise stops where it is and the button sinks again
    EXPECT_EQ(presses, 2);
    // Exact equality holds because Press itself doesn't move the button; the new sink starts from
    // this height on later frames.
    EXPECT_EQ(t.localPosition().y, rising);
    w.Advance(0.15f);
    EXPECT_NEAR(t.localPosition().y, -0.5f, 1e-4f);
    w.Advance(0.1f);
    EXPECT_NEAR(t.localPosition().y, 0.0f, 1e-4f);
    EXPECT_EQ(presses, 2);
    // Raising a button already at rest must leave it there and not overshoot.
    p.button->Raise();
    w.Advance(0.2f);
    EXPECT_NEAR(t.localPosition().y, 0.0f, 1e-4f);
}

TEST_F(InputAids, TheHandCursorFollowsThePointer) {
    GameObject& cursor = w.Create("Cursor");
    cursor.AddComponent<HandCursor>();
    InputScript s;
    s.MoveTo(0, {100, 200});
    s.MoveTo(1, {130, 260});
    Play(s, 2);
    // Screen pixels are used directly as world x and y, with z at 0. The last move of the script
    // wins.
    EXPECT_EQ(cursor.transform().position(), Vec3(130, 260, 0));
}

TEST_F(InputAids, TheTapCounterCountsPressesOnItsElementFromZeroToNine) {
    // The third argument makes the object's transform a RectTransform, which the static_cast on
    // the card below relies on.
    GameObject& canvas = w.engine().CreateObject("Canvas", nullptr, &ComponentTypeOf<ui::RectTransform>());
    canvas.AddComponent<ui::Canvas>();
    GameObject& card = w.engine().CreateObject("Card", &canvas.transform(), &ComponentTypeOf<ui::RectTransform>());
    static_cast<ui::RectTransform&>(card.transform()).SetSizeDelta({300, 300});
    card.AddComponent<ui::Image>();
    auto* tap = card.AddComponent<TapController>();
    // Called for its effect alone, before the script plays; the result isn't needed.
    ui::UiSystem::Get();
    InputScript s;
    s.Tap(0, {540, 960}, 1);       // on the card
    s.Tap(3, {100, 100}, 1);       // beside it
    Play(s, 6);
    EXPECT_EQ(tap->count, 1);
    EXPECT_FALSE(tap->gameController) << "no game controller in this scene";

    // Calling the handler directly skips hit testing. Eleven calls from 0 show both the wrap from
    // 9 to 0 and that counting goes on afterwards.
    tap->count = 0;
    ui::PointerEventData data;
    std::vector<int> counts;
    for (int i = 0; i < 11; ++i) {
        tap->OnPointerDown(data);
        counts.push_back(tap->count);
    }
    EXPECT_EQ(counts, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 1}));
}

TEST_F(InputAids, TheJoystickKnobFollowsTheDragUpToItsLimit) {
    GameObject& stick = w.Create("Joystick");
    // Both children exist before VirtualJoystick is added, since the test never assigns
    // backgroundImg and the component has to find it. The knob shares its parent's name.
    w.Create("Background", &stick.transform()).AddComponent<ui::Image>();
    GameObject& knob = w.Create("Joystick", &stick.transform());
    knob.AddComponent<ui::Image>();
    auto* joystick = stick.AddComponent<VirtualJoystick>();
    w.Step();
    EXPECT_FALSE(joystick->backgroundImg->gameObject().activeSelf()) << "hidden until a touch";
    EXPECT_FALSE(knob.activeSelf());

    // The knob moves 5 units per pixel of drag, limited to a length of 200. A drag of (6, 8) gives
    // (30, 40); (30, 40) would give (150, 200), length 250, and is scaled back to (120, 160).
    struct Case {
        Vec2 start, drag;
        Vec3 knob;
    } cases[] = {
        {{300, 400}, {10, 0}, {50, 0, 0}},
        {{700, 900}, {6, 8}, {30, 40, 0}},
        {{300, 400}, {40, 0}, {200, 0, 0}},   // exactly at the limit
        {{300, 400}, {24, 32}, {120, 160, 0}},  // length 200 exactly, on a diagonal
        {{300, 400}, {0, -100}, {0, -200, 0}},  // beyond: clamped, same direction
        {{500, 500}, {30, 40}, {120, 160, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.drag.x << "," << c.drag.y);
        InputScript s;
        s.Down(0, c.start);
        // The drag is measured from the press on frame 0, so the move has to come on a later
        // frame.
        s.MoveTo(1, c.start + c.drag);
        Play(s, 2);
        EXPECT_EQ(stick.transform().position(), Vec3(c.start, 0)) << "appears at the touch";
        EXPECT_TRUE(knob.activeSelf());
        EXPECT_TRUE(joystick->backgroundImg->gameObject().activeSelf());
        EXPECT_NEAR(glm::distance(knob.transform().localPosition(), c.knob), 0.0f, 1e-3f);
        // The release is a separate script so that the dragged state can be checked while the
        // pointer is still down.
        InputScript up;
        up.Up(0, c.start + c.drag);
        Play(up, 1);
        EXPECT_FALSE(knob.activeSelf());
        EXPECT_FALSE(joystick->backgroundImg->gameObject().activeSelf());
        EXPECT_FALSE(joystick->isPointerDown);
        // Hiding is checked right after the release, the knob's return to the centre only after
        // one more frame.
        w.Step();
        EXPECT_EQ(knob.transform().localPosition(), Vec3(0.0f)) << "centred again";
    }
}
