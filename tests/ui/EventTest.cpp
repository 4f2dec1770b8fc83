// The UI event system: pointer hits on the top-most element, through canvas groups and on
// buttons that are not interactable; clicks, bubbling, hover tints, calls by name, and the
// game's own pointer input left untouched.
#include <gtest/gtest.h>

#include <functional>

#include "UiTestUtil.h"
#include "content/Reflect.h"
#include "platform/Input.h"
#include "platform/PointerInput.h"
#include "ui/Button.h"
#include "ui/CanvasGroup.h"
#include "ui/Image.h"
#include "ui/UiSystem.h"

namespace eng::ui {
namespace {

using namespace eng::ui::testing;

// Feeds scripted pointer input to a canvas and checks who receives the press and the click, how
// buttons tint and what the game still sees of it. A test builds its elements, plays a script and
// steps frames, then reads plain counters and the state of the buttons. Elements are placed
// relative to the middle of the canvas, and this point is that middle on screen, so an offset
// added to it lands on the element placed at the same offset. Counters are not reset between taps,
// so later expectations are running totals.
const Vec2 kCentre{540, 960};

/// Counts pointer-downs delivered by the UI (a tap counter on a panel).
class DownCounter : public Component, public IPointerDownHandler {
  public:
    int downs = 0;
    void OnPointerDown(PointerEventData&) override { ++downs; }
};

/// Reads the game's own pointer input every frame.
class GameInputProbe : public Component {
  public:
    // Held frames are counted besides the two edges, so a press that leaks through for a single
    // frame still shows up.
    int downs = 0, ups = 0, heldFrames = 0;
    void Update(float) override {
        downs += input::GetMouseButtonDown(0) ? 1 : 0;
        ups += input::GetMouseButtonUp(0) ? 1 : 0;
        heldFrames += input::GetMouseButton(0) ? 1 : 0;
    }
};

/// A target for calls stored by name.
class Counter : public Component {
  public:
    int hits = 0;
    void Hit() { ++hits; }
};

// The pointers are borrowed from the world. The click count lives here, and Listen gives its
// address to the button.
struct Clickable {
    GameObject* go;
    Button* button;
    Image* image;
    int clicks = 0;
};

class UiEvents : public ::testing::Test {
  protected:
    // Has to be declared before canvas, whose initialiser already uses the engine.
    TestWorld w;
    GameObject& canvas = MakeCanvas(w.engine());

    void SetUp() override { UiSystem::Get(); }

    Clickable MakeButton(const char* name, GameObject& parent, Vec2 pos, Vec2 size) {
        Clickable c;
        c.go = &MakeBox(w.engine(), name, parent, pos, size);
        c.image = c.go->AddComponent<Image>();
        c.button = c.go->AddComponent<Button>();
        return c;
    }
    // The listener keeps the address of c.clicks, so c must stay where it is for as long as clicks
    // can arrive. That is why this is not done inside MakeButton, which returns its struct by
    // value.
    void Listen(Clickable& c) {
        int* clicks = &c.clicks;
        c.button->onClick.AddListener([clicks] { ++*clicks; });
    }
    /// Plays a script from the next frame and runs `frames` frames.
    void Play(const std::function<void(input::InputScript&)>& fill, int frames = 4) {
        // Starting a new script does not release a pointer that the previous one left down. Tests
        // rely on this to press in one call and to move or release in a later one.
        input::InputScript s;
        fill(s);
        input::PointerInput::Get().Play(std::move(s), true);
        w.Step(frames);
    }
    void Tap(Vec2 at) {
        Play([&](input::InputScript& s) { s.Tap(0, at, 1); });
    }
};

// The setup changes only the front button and may be null. The two counts are the clicks expected
// on each button after a single tap.
struct HitCase {
    const char* name;
    std::function<void(Clickable& front, GameObject& frontObject)> setup;
    Vec2 tapOffset;
    int backClicks, frontClicks;
};

// UiEvents already derives from ::testing::Test, so only the parameter interface is added.
// TestWithParam would bring in a second Test base.
class HitRules : public UiEvents, public ::testing::WithParamInterface<HitCase> {};

TEST_P(HitRules, TheTopMostAcceptingElementTakesTheClick) {
    const HitCase& c = GetParam();
    // Both buttons are centred. The back one reaches 200 units to each side and the front one 100,
    // so the centre lies in both, (150, 0) only in the back one and (480, 900) in neither.
    Clickable back = MakeButton("Back", canvas, {0, 0}, {400, 400});
    Clickable front = MakeButton("Front", canvas, {0, 0}, {200, 200});  // later sibling: on top
    Listen(back);
    Listen(front);
    // Calling an empty std::function throws, and some cases have no setup.
    if (c.setup) c.setup(front, *front.go);
    Tap(kCentre + c.tapOffset);
    EXPECT_EQ(back.clicks, c.backClicks);
    EXPECT_EQ(front.clicks, c.frontClicks);
}

// The last two numbers tell three outcomes apart: 0, 1 means the front button clicked, 1, 0 that
// the press went through to the back, and 0, 0 that the front blocked it without reacting or that
// nothing was hit. A button that is disabled or not interactable still blocks, because its image
// keeps taking the hit.
INSTANTIATE_TEST_SUITE_P(
    Cases, HitRules,
    ::testing::Values(HitCase{"FrontIsOnTop", nullptr, {0, 0}, 0, 1},
                      HitCase{"BesideTheFrontHitsTheBack", nullptr, {150, 0}, 1, 0},
                      HitCase{"MissingEverything", nullptr, {480, 900}, 0, 0},
                      HitCase{"NonInteractableButtonIgnoresAndBlocks",
                              [](Clickable& f, GameObject&) { f.button->interactable = false; },
                              {0, 0},
                              0,
                              0},
                      HitCase{"GroupNotInteractableIgnoresAndBlocks",
                              [](Clickable&, GameObject& go) {
                                  go.AddComponent<CanvasGroup>()->interactable = false;
                              },
                              {0, 0},
                              0,
                              0},
                      HitCase{"GroupNotBlockingLetsThePressThrough",
                              [](Clickable&, GameObject& go) {
                                  // This flag, unlike interactable, takes the group out of hit
                                  // testing, so the back button gets the click.
                                  go.AddComponent<CanvasGroup>()->blocksRaycasts = false;
                              },
                              {0, 0},
                              1,
                              0},
                      HitCase{"TransparentGroupStillBlocks",
                              [](Clickable&, GameObject& go) {
                                  // Alpha affects only drawing: an invisible button is still hit
                                  // and still clicks.
                                  go.AddComponent<CanvasGroup>()->alpha = 0;
                              },
                              {0, 0},
                              0,
                              1},
                      HitCase{"ImageWithoutRaycastTargetLetsThrough",
                              [](Clickable& f, GameObject&) { f.image->raycastTarget = false; },
                              {0, 0},
                              1,
                              0},
                      HitCase{"InactiveFrontLetsThrough",
                              [](Clickable&, GameObject& go) { go.SetActive(false); },
                              {0, 0},
                              1,
                              0},
                      HitCase{"DisabledButtonComponentStillBlocksAsAnImage",
                              [](Clickable& f, GameObject&) { f.button->SetEnabled(false); },
                              {0, 0},
                              0,
                              0}),
    [](const auto& info) { return std::string(info.param.name); });

// Fingertip-sized targets: two small buttons side by side over a panel that takes presses,
// and one under an opaque cover; the smallest target is 120 pixels.
struct TouchCase {
    const char* name;
    Vec2 tap;  ///< from the screen's centre
    int left, right, hidden, panelDowns;
};

class TouchTargets : public UiEvents, public ::testing::WithParamInterface<TouchCase> {};

TEST_P(TouchTargets, SmallButtonsTakeTheTapsAroundThemUpToTheSmallestTarget) {
    const TouchCase& c = GetParam();
    GameObject& panel = MakeBox(w.engine(), "Panel", canvas, {0, 0}, {900, 900});
    panel.AddComponent<Image>();
    DownCounter& panelDowns = *panel.AddComponent<DownCounter>();
    // 60x60 each, 40 apart: their widened squares (120) overlap in the middle.
    Clickable left = MakeButton("Left", panel, {-50, 0}, {60, 60});
    Clickable right = MakeButton("Right", panel, {50, 0}, {60, 60});
    // Lower in the list than the cover above it: out of reach wherever the cover lies.
    Clickable hidden = MakeButton("Hidden", canvas, {0, -300}, {60, 60});
    GameObject& cover = MakeBox(w.engine(), "Cover", canvas, {0, -300}, {400, 100});
    cover.AddComponent<Image>();
    for (Clickable* b : {&left, &right, &hidden}) Listen(*b);
    UiSystem::Get().minTouchTarget = 120.0f;
    Tap(kCentre + c.tap);
    EXPECT_EQ(left.clicks, c.left);
    EXPECT_EQ(right.clicks, c.right);
    EXPECT_EQ(hidden.clicks, c.hidden);
    EXPECT_EQ(panelDowns.downs, c.panelDowns);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TouchTargets,
    ::testing::Values(TouchCase{"OnTheButton", {-50, 0}, 1, 0, 0, 0},
                      // 20 past the left button's edge, inside its 120 square.
                      TouchCase{"BesideItsOuterEdge", {-100, 0}, 1, 0, 0, 0},
                      TouchCase{"AboveIt", {-50, 55}, 1, 0, 0, 0},
                      // Past the widened square: the panel's own press.
                      TouchCase{"BeyondTheSmallestTarget", {-115, 0}, 0, 0, 0, 1},
                      // Between the two, a little right of the middle: the nearer one.
                      TouchCase{"BetweenTheNearerWins", {4, 0}, 0, 1, 0, 0},
                      TouchCase{"UnderACoverNothingReachesIt", {0, -270}, 0, 0, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(UiEvents, WithoutASmallestTargetButtonsAreTheirOwnSize) {
    Clickable b = MakeButton("Small", canvas, {0, 0}, {60, 60});
    Listen(b);
    Tap(kCentre + Vec2(45, 0));
    EXPECT_EQ(b.clicks, 0);
    UiSystem::Get().minTouchTarget = 120.0f;
    Tap(kCentre + Vec2(45, 0));
    EXPECT_EQ(b.clicks, 1);
}

TEST_F(UiEvents, GroupsAboveDecideForEverythingBelow) {
    GameObject& panel = MakeBox(w.engine(), "Panel", canvas, {0, 0}, {600, 600});
    CanvasGroup& group = *panel.AddComponent<CanvasGroup>();
    group.interactable = false;
    Clickable b = MakeButton("Play", panel, {0, 0}, {200, 100});
    Listen(b);
    // The button's own flag is still true, so the refusal comes from the group on its parent.
    EXPECT_FALSE(b.button->IsInteractable());
    Tap(kCentre);
    EXPECT_EQ(b.clicks, 0);
    // A group that ignores its parents restores interaction below it.
    b.go->AddComponent<CanvasGroup>()->ignoreParentGroups = true;
    // No frame is stepped after the group is added, so the answer must not depend on a later
    // update.
    EXPECT_TRUE(b.button->IsInteractable());
    Tap(kCentre);
    EXPECT_EQ(b.clicks, 1);
}

TEST_F(UiEvents, ReleasingOutsideIsNoClick) {
    Clickable b = MakeButton("Play", canvas, {0, 0}, {200, 100});
    Listen(b);
    // The button reaches 100 units to each side, so a release 300 away is outside. The press must
    // still end, or the button would stay stuck down.
    Play([&](input::InputScript& s) {
        s.Down(0, kCentre);
        s.Up(2, kCentre + Vec2(300, 0));
    });
    EXPECT_EQ(b.clicks, 0);
    EXPECT_FALSE(b.button->isPressed());
}

TEST_F(UiEvents, ButtonIsPressedWhileHeld) {
    Clickable b = MakeButton("Play", canvas, {0, 0}, {200, 100});
    Listen(b);
    // There is no release in this script, so the button is still held when the frames have run.
    Play([&](input::InputScript& s) { s.Down(0, kCentre); }, 2);
    EXPECT_TRUE(b.button->isPressed());
    EXPECT_EQ(b.button->TargetTint(), b.button->pressedColor);
    EXPECT_EQ(b.clicks, 0);
    // Dragged off while held: the pressed look goes, the press stays.
    Play([&](input::InputScript& s) { s.MoveTo(0, kCentre + Vec2(300, 0)); }, 2);
    EXPECT_TRUE(b.button->isPressed());
    EXPECT_EQ(b.button->TargetTint(), b.button->normalColor);
    Play([&](input::InputScript& s) { s.MoveTo(0, kCentre); }, 2);
    // Coming back restores the pressed look without a new press, because the original one was
    // never given up.
    EXPECT_EQ(b.button->TargetTint(), b.button->pressedColor);
    Play([&](input::InputScript& s) { s.Up(0, kCentre); }, 2);
    EXPECT_FALSE(b.button->isPressed());
    // A click needs the press and the release on the same button. Leaving it in between does not
    // cancel the click.
    EXPECT_EQ(b.clicks, 1);
}

TEST_F(UiEvents, PointerDownBubblesToTheNearestHandler) {
    GameObject& panel = MakeBox(w.engine(), "TapArea", canvas, {0, 0}, {800, 800});
    DownCounter& counter = *panel.AddComponent<DownCounter>();
    GameObject& icon = MakeBox(w.engine(), "Icon", panel, {0, 0}, {100, 100});
    // The hit lands on the icon's image, and the event then climbs to the parent that has a
    // handler.
    icon.AddComponent<Image>();  // hit, but handles nothing itself
    Tap(kCentre);
    EXPECT_EQ(counter.downs, 1);
}

// A press on a control is the control's alone; beside it, and on a plain picture, the game
// sees it. The release of a claimed press is claimed too.
TEST_F(UiEvents, APressOnAControlIsHiddenFromTheGameAndOthersAreNot) {
    GameInputProbe& probe = *w.Create("Probe").AddComponent<GameInputProbe>();
    Clickable b = MakeButton("Play", canvas, {0, 0}, {200, 100});
    Listen(b);
    // Disabling the button leaves an image that is hit but has no active control. It sits 300
    // units below and both are 100 high, so the two do not overlap.
    MakeButton("Picture", canvas, {0, -300}, {200, 100}).button->SetEnabled(false);

    Tap(kCentre);
    EXPECT_EQ(b.clicks, 1);
    EXPECT_EQ(probe.downs + probe.ups + probe.heldFrames, 0);

    // The button ends 100 units from the centre, so this press touches no element.
    Tap(kCentre + Vec2(400, 0));  // beside the button
    EXPECT_EQ(probe.downs, 1);
    EXPECT_EQ(probe.ups, 1);

    Tap(kCentre + Vec2(0, -300));  // a picture with no enabled control
    EXPECT_EQ(probe.downs, 2);
    EXPECT_EQ(b.clicks, 1);
}

TEST_F(UiEvents, ButtonsClickAndTintInAPausedGame) {
    Clickable b = MakeButton("Resume", canvas, {0, 0}, {200, 100});
    Listen(b);
    w.engine().SetPaused(true);
    // Twenty frames give the fade time to finish. The image's current tint is compared, not its
    // target, so the fade has to advance while the game is paused.
    Play([&](input::InputScript& s) { s.Down(0, kCentre); }, 20);
    EXPECT_EQ(b.image->tint(), b.button->pressedColor) << "the tint faded while paused";
    // A single frame is enough: the click is raised in the frame that handles the release.
    Play([&](input::InputScript& s) { s.Up(0, kCentre); }, 1);
    EXPECT_EQ(b.clicks, 1);
}

TEST_F(UiEvents, HoverHighlightsAndNonInteractableDims) {
    Clickable b = MakeButton("Play", canvas, {0, 0}, {200, 100});
    Play([&](input::InputScript& s) { s.MoveTo(0, kCentre); }, 2);
    EXPECT_TRUE(b.button->isHovered());
    EXPECT_EQ(b.button->TargetTint(), b.button->highlightedColor);
    Play([&](input::InputScript& s) { s.MoveTo(0, kCentre + Vec2(400, 0)); }, 2);
    EXPECT_FALSE(b.button->isHovered());

    // A plain field write notifies nobody, so the button has to notice the change by itself in the
    // following frames.
    b.button->interactable = false;
    w.Advance(0.5f);  // longer than the fade
    EXPECT_EQ(b.image->tint(), b.button->disabledColor);
    DrawList list;
    UiSystem::Get().BuildDrawList(list);
    ASSERT_FALSE(list.vertices.empty());
    // Looks at the vertices to show that the tint reaches what is drawn and is not merely stored
    // on the image.
    EXPECT_FLOAT_EQ(list.vertices[0].color.a, b.button->disabledColor.a);
}

TEST_F(UiEvents, CallsFromFilesRunByNameAndFaultsAreLogged) {
    // Stored calls find their method through this registration, so it has to come before the tap.
    // "Nothing" is deliberately left unregistered.
    content::Reflect<Counter>().Method("Hit", &Counter::Hit);
    GameObject& target = w.Create("Target");
    Counter& counter = *target.AddComponent<Counter>();
    Clickable b = MakeButton("Play", canvas, {0, 0}, {200, 100});
    b.button->onClick.calls.push_back({&target, "Counter", "Hit", {}});
    b.button->onClick.calls.push_back({&target, "Counter", "Nothing", {}});
    // The three calls cover a good one, an unknown method and a null target. Each faulty one logs
    // a single message and must not stop what follows.
    b.button->onClick.calls.push_back({nullptr, "Counter", "Hit", {}});
    Listen(b);
    Tap(kCentre);
    EXPECT_EQ(counter.hits, 1);
    EXPECT_EQ(b.clicks, 1);  // the listener still ran after the faulty calls
    EXPECT_EQ(w.LogCount("No method Counter.Nothing"), 1);
    EXPECT_EQ(w.LogCount("the target is missing"), 1);
    // A dimmed button raises nothing.
    b.button->interactable = false;
    Tap(kCentre);
    EXPECT_EQ(counter.hits, 1);
}

}  // namespace
}  // namespace eng::ui
