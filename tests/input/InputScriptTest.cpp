// Scripted pointer events and the replay text format.
#include <gtest/gtest.h>

#include "platform/InputScript.h"
#include "support/TempDir.h"

namespace eng::input {
namespace {

TEST(InputScript, EventsSortByFrameKeepingTheirOrderWithinAFrame) {
    InputScript s;
    // The up at frame 5 is added before the down at frame 2, so the order checked below can only
    // come from sorting. The up and the move share frame 5 and must keep the order they were added
    // in.
    s.Up(5, Vec2(1, 1));
    s.Down(2, Vec2(1, 1));
    s.MoveTo(5, Vec2(3, 4));
    const auto& e = s.events();
    ASSERT_EQ(e.size(), 3u);
    EXPECT_EQ(e[0].frame, 2);
    EXPECT_EQ(e[1].event.type, PointerEventType::Up);
    EXPECT_EQ(e[2].event.type, PointerEventType::Move);
    EXPECT_EQ(e[2].event.delta, Vec2(2, 3));  // from the up at (1, 1) in the same frame
}

TEST(InputScript, BackAndFocusEventsLeaveMoveDeltasToThePointersOwnEvents) {
    InputScript s;
    s.Down(1, Vec2(10, 10));
    // Neither call is given a position. If these events counted as the pointer's last place, the
    // move would be measured from whatever position they hold; measured from the press it is (14,
    // 13) - (10, 10) = (4, 3).
    s.Back(2);
    s.FocusLost(2);
    s.MoveTo(3, Vec2(14, 13));
    EXPECT_EQ(s.events().back().event.delta, Vec2(4, 3)) << "measured from the press";
}

TEST(InputScript, TapPressesAndReleasesAtTheSamePlace) {
    InputScript s;
    // The last argument is how many frames the press is held: down at 10, up at 10 + 3 = 13.
    s.Tap(10, Vec2(5, 6), 3);
    ASSERT_EQ(s.events().size(), 2u);
    EXPECT_EQ(s.events()[0], (TimedPointerEvent{10, {PointerEventType::Down, {5, 6}, {0, 0}}}));
    EXPECT_EQ(s.events()[1], (TimedPointerEvent{13, {PointerEventType::Up, {5, 6}, {0, 0}}}));
}

TEST(InputScript, ScaledToAnotherScreenEveryPointLandsOnTheSameSpotOfThePicture) {
    InputScript s;
    s.screenWidth = 1080;
    s.screenHeight = 1920;
    s.length = 300;
    // Going from 1080x1920 to 1920x1080 multiplies x by 16/9 and y by 9/16, so the centre (540,
    // 960) becomes (960, 540), the centre of the new screen.
    s.Tap(30, Vec2(540, 960), 1);  // the centre
    s.MoveTo(40, Vec2(1080, 0));   // the lower right corner
    s.Back(50);
    const InputScript landscape = s.ScaledTo(1920, 1080);
    EXPECT_EQ(landscape.screenWidth, 1920);
    EXPECT_EQ(landscape.screenHeight, 1080);
    EXPECT_EQ(landscape.length, 300);
    const auto& e = landscape.events();
    ASSERT_EQ(e.size(), 4u);
    EXPECT_EQ(e[0], (TimedPointerEvent{30, {PointerEventType::Down, {960, 540}, {0, 0}}}));
    EXPECT_EQ(e[1], (TimedPointerEvent{31, {PointerEventType::Up, {960, 540}, {0, 0}}}));
    EXPECT_EQ(e[2].event.position, Vec2(1920, 0));
    // Before scaling the delta is (1080, 0) - (540, 960) = (540, -960). Scaling each axis by its
    // own factor gives (960, -540).
    EXPECT_EQ(e[2].event.delta, Vec2(960, -540)) << "motion scales with the screen";
    EXPECT_EQ(e[3].event.type, PointerEventType::Back);
    // The same size changes nothing; the original is left as it was.
    EXPECT_EQ(s.ScaledTo(1080, 1920).ToText(), s.ToText());
    EXPECT_EQ(s.events()[0].event.position, Vec2(540, 960));
}

TEST(InputScript, TextRoundTripIsExactForAnyFloat) {
    InputScript s;
    s.screenWidth = 540;
    s.screenHeight = 960;
    s.length = 100;
    s.Down(0, Vec2(0.1f, 1.0f / 3.0f));
    // Add takes the event whole, so this delta is not worked out from the press before it. Its
    // values lie near both ends of what a float can hold, which makes the text carry exponents as
    // well as enough digits.
    s.Add(1, {PointerEventType::Move, Vec2(123.456f, -0.0001f), Vec2(1e-7f, 3.4e38f)});
    s.Up(99, Vec2(539.99f, 959.5f));
    // Frames 40 and 41 are added after 99, so the script must sort them before it is written and
    // compared.
    s.Back(40);
    s.FocusLost(41);
    InputScript back;
    std::string error;
    ASSERT_TRUE(back.FromText(s.ToText(), error)) << error;
    EXPECT_EQ(back.events(), s.events());
    EXPECT_EQ(back.screenWidth, 540);
    EXPECT_EQ(back.screenHeight, 960);
    EXPECT_EQ(back.length, 100);
}

TEST(InputScript, CommentsAndBlankLinesAreSkipped) {
    InputScript s;
    std::string error;
    // The text starts with a comment and has a blank line and a trailing comment, yet the header
    // is still found and both events are read. It has no screen line, so the width stays at its
    // default.
    ASSERT_TRUE(
        s.FromText("# recorded by hand\nmagnethop-input 1\n\n3 down 1 2  # tap\n3 up 1 2\n", error))
        << error;
    EXPECT_EQ(s.events().size(), 2u);
    EXPECT_EQ(s.screenWidth, 1080);  // default when not given
}

TEST(InputScript, MalformedFilesNameTheLineAndWhatWasExpected) {
    struct Row {
        const char* text;
        const char* error;
    } rows[] = {
        {"", "line 1: expected the header"},
        {"magnethop-input 2\n", "line 1: unsupported version 2"},
        {"hello\n", "line 1: expected the header"},
        {"magnethop-input 1\nscreen 0 10\n", "line 2: expected 'screen <width> <height>'"},
        {"magnethop-input 1\nscreen 99999 10\n", "line 2: expected 'screen <width> <height>' with sizes from 1 to 32768"},
        {"magnethop-input 1\n3 down nan 10\n", "line 2: expected 'down <x> <y>'"},
        {"magnethop-input 1\n3 move 1 2 inf 0\n", "line 2: expected 'move"},
        {"magnethop-input 1\nx down 1 2\n", "line 2: expected a frame number, found 'x'"},
        {"magnethop-input 1\n-1 down 1 2\n", "line 2: negative frame number"},
        {"magnethop-input 1\n1 press 1 2\n", "line 2: unknown event 'press'"},
        {"magnethop-input 1\n1 down 1\n", "line 2: expected 'down <x> <y>'"},
        {"magnethop-input 1\n\n1 move 1 2 3\n", "line 3: expected 'move <x> <y> <dx> <dy>'"},
        {"magnethop-input 1\n1 up 1 2 3\n", "line 2: unexpected '3'"},
        {"magnethop-input 1\n1 back 4\n", "line 2: unexpected '4'"},
        {"magnethop-input 1\nend\n", "line 2: expected 'end <frames>'"},
    };
    for (const Row& r : rows) {
        InputScript s;
        // The script holds one event before the parse. A parser that emptied it before finding the
        // fault would leave a count of 0.
        s.Down(4, Vec2(0));
        std::string error;
        EXPECT_FALSE(s.FromText(r.text, error)) << r.text;
        EXPECT_NE(error.find(r.error), std::string::npos) << "got: " << error;
        EXPECT_EQ(s.events().size(), 1u);  // a failed parse leaves the script as it was
    }
}

TEST(InputScript, SaveAndLoadThroughAFile) {
    InputScript s;
    s.Tap(3, Vec2(10, 20));
    s.length = 8;
    mh::TempDir dir("mh_input_script");
    const std::string path = dir / "taps.input";
    std::string error;
    ASSERT_TRUE(s.Save(path, error)) << error;
    InputScript back;
    ASSERT_TRUE(back.Load(path, error)) << error;
    EXPECT_EQ(back.events(), s.events());
    // A file that cannot be read must fail with its own message, not with a complaint about a
    // missing header.
    EXPECT_FALSE(back.Load(path + ".missing", error));
    EXPECT_NE(error.find("cannot read"), std::string::npos);
}

}  // namespace
}  // namespace eng::input
