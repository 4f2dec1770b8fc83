// The pointer input hub: which event a frame raises, listener order, and the single hub.
#include <gtest/gtest.h>

#include "core/TestWorld.h"
#include "input/InputController.h"
#include "platform/PointerInput.h"

using namespace eng;
using eng::input::InputScript;
using eng::input::PointerEventType;

namespace {

// Checks which listeners the input hub calls, in what order and how often. Log turns each callback
// into a line of text, and the fixture registers it for press, release and move before each of its
// tests. A test plays a script and compares the whole list, so a missing, extra or misplaced event
// fails. The last test builds its own world because it needs two hubs.
struct Log : Component {
    std::vector<std::string> events;
    void Down(Vec2 p) { events.push_back(fmt::format("down {} {}", p.x, p.y)); }
    void Down2(Vec2) { events.push_back("down2"); }
    void Up(Vec2 p) { events.push_back(fmt::format("up {} {}", p.x, p.y)); }
    void Move(float, float, Vec3 p) { events.push_back(fmt::format("move {} {}", p.x, p.y)); }
};

struct HubFixture : testing::Test {
    TestWorld w;
    // Members initialise in declaration order, so the world must stay declared above the hub and
    // the log.
    InputController* hub = w.Create("Input").AddComponent<InputController>();
    Log* log = w.Create("Log").AddComponent<Log>();

    void SetUp() override {
        hub->pointerDown.Add(log, &Log::Down);
        hub->pointerUp.Add(log, &Log::Up);
        hub->pointerMove.Add(log, &Log::Move);
    }
    void Play(InputScript s, int frames) {
        eng::input::PointerInput::Get().Play(std::move(s), true);
        w.Step(frames);
    }
};

}  // namespace

TEST_F(HubFixture, OneEventPerFrameInPriorityOrder) {
    InputScript s;
    s.Down(0, {10, 20});
    s.Up(0, {10, 20});           // press and release in one frame: only the press
    s.MoveTo(2, {30, 20});       // hovering raises moves
    s.Down(4, {30, 20});
    // The press on this frame reports the pointer's final position, hence "down 50 20" and not 30
    // 20.
    s.MoveTo(4, {50, 20});       // no move in a frame with a press
    s.Up(6, {50, 20});
    Play(s, 8);
    EXPECT_EQ(log->events,
              (std::vector<std::string>{"down 10 20", "move 30 20", "down 50 20", "up 50 20"}));
}

TEST_F(HubFixture, AHeldStillPointerRaisesNothingMore) {
    InputScript s;
    s.Down(0, {5, 5});
    Play(s, 10);
    EXPECT_EQ(log->events, (std::vector<std::string>{"down 5 5"}));
    EXPECT_TRUE(hub->IsPointerHeldDown());
}

TEST_F(HubFixture, ListenersRunInOrderTwiceIfAddedTwiceAndRemoveTakesTheLatest) {
    hub->pointerDown.Add(log, &Log::Down2);
    hub->pointerDown.Add(log, &Log::Down);
    // The list is Down, Down2, Down here and becomes Down, Down2. Removing the earliest instead
    // would put a "down2" first in the result.
    hub->pointerDown.Remove(log, &Log::Down);  // the second "Down" goes, the first stays
    hub->pointerDown.Add(log, &Log::Down2);
    hub->pointerDown.Remove(log, &Log::Up);     // not in this list: nothing changes
    InputScript s;
    s.Down(0, {1, 2});
    Play(s, 2);
    EXPECT_EQ(log->events, (std::vector<std::string>{"down 1 2", "down2", "down2"}));
}

TEST_F(HubFixture, AListenerAddedDuringADispatchJoinsFromTheNextEvent) {
    struct Adder : Component {
        InputController* hub = nullptr;
        int calls = 0;
        void Down(Vec2) {
            ++calls;
            // Each call adds one more entry. If entries joined the running dispatch, it would
            // never end.
            hub->pointerDown.Add(this, &Adder::Down);
        }
    };
    Adder* adder = w.Create("Adder").AddComponent<Adder>();
    adder->hub = hub;
    hub->pointerDown.Add(adder, &Adder::Down);
    InputScript s;
    s.Tap(0, {1, 1});
    s.Tap(4, {1, 1});
    Play(s, 6);
    // The first tap calls the single entry, the second calls that one and the one added meanwhile:
    // 1 + 2 = 3.
    EXPECT_EQ(adder->calls, 1 + 2);
}

TEST_F(HubFixture, ADestroyedListenerIsSkippedAndDropped) {
    Log* second = w.Create("Second").AddComponent<Log>();
    hub->pointerDown.Add(second, &Log::Down2);
    ASSERT_EQ(hub->pointerDown.size(), 2u);
    // Destroyed at once, without unregistering, so the hub has to notice by itself during the next
    // dispatch.
    w.engine().DestroyImmediate(second->gameObject());
    InputScript s;
    s.Tap(0, {5, 6});
    Play(s, 2);  // must not call into the destroyed component
    EXPECT_EQ(log->events, (std::vector<std::string>{"down 5 6", "up 5 6"}));
    EXPECT_EQ(hub->pointerDown.size(), 1u);
}

TEST(InputHub, ASecondHubRemovesItselfAndDestroyingTheRecordedOneClearsInstance) {
    TestWorld w;
    InputController* first = w.Create("First").AddComponent<InputController>();
    GameObject& second = w.Create("Second");
    second.AddComponent<InputController>();
    Ref<GameObject> secondRef(&second);
    EXPECT_EQ(InputController::instance(), first);
    // Removal takes effect when the world steps. After that the reference named second is
    // dangling, and only secondRef may be tested.
    w.Step();
    EXPECT_FALSE(secondRef);
    EXPECT_EQ(InputController::instance(), first);
    Destroy(first->gameObject());
    w.Step();
    EXPECT_EQ(InputController::instance(), nullptr);
}
