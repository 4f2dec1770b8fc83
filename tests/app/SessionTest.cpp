// Replay files, tap lists and the run report.
#include <gtest/gtest.h>

#include "app/Session.h"
#include "core/TestWorld.h"

using app::Replay;

// FromJson reads into a fresh Replay, so a field that either side drops shows up as a wrong value.
// The three level numbers are all different (4, 2 and 3), so a mix-up between them is caught as
// well.
TEST(Session, ReplayRoundTripsThroughItsFile) {
    Replay r;
    r.level = 4;
    r.failedLevel = 2;
    r.lastLevel = 3;
    r.seed = 99;
    // One thirtieth of a second, about 0.033, lies inside the 0.001 to 0.1 range that FromJson
    // accepts.
    r.frameDelta = 1.0f / 30.0f;
    r.input.screenWidth = 540;
    r.input.screenHeight = 960;
    r.input.Tap(12, {270, 480}, 2);
    r.input.MoveTo(20, {300, 500});
    // The length must reach at least to the last event, here the move at frame 20: FromJson
    // refuses an event that comes after the run's end.
    r.input.length = 40;
    Replay back;
    std::string error;
    // A fatal assertion, since the checks below mean nothing after a failed parse.
    ASSERT_TRUE(back.FromJson(r.ToJson(), error)) << error;
    EXPECT_EQ(back.level, 4);
    EXPECT_EQ(back.failedLevel, 2);
    EXPECT_EQ(back.lastLevel, 3);
    EXPECT_EQ(back.seed, 99u);
    EXPECT_FLOAT_EQ(back.frameDelta, 1.0f / 30.0f);
    EXPECT_EQ(back.input.events(), r.input.events());
    EXPECT_EQ(back.input.screenWidth, 540);
}

// Each reason is a fragment of the expected message, so a case passes only if FromJson fails for
// the intended cause. The integer cases sit at or beyond the limits: 2147483648 is one more than a
// level may be, and -1 is refused as a seed although failedLevel's range begins there.
TEST(Session, MalformedReplaysAreRefusedWithAReason) {
    struct Case {
        const char* text;
        const char* reason;
    } cases[] = {
        {"[]", "not a JSON object"},
        {"{\"format\": \"other\"}", "format"},
        {"{\"format\": \"magnethop-replay 1\", \"seed\": 1, \"input\": \"\"}", "level"},
        {"{\"format\": \"magnethop-replay 1\", \"level\": 0, \"seed\": 1, \"frameDelta\": 0,"
         " \"input\": \"magnethop-input 1\\nend 1\\n\"}", "frameDelta"},
        {"{\"format\": \"magnethop-replay 1\", \"level\": 0, \"seed\": 1, \"input\": \"junk\"}", "input"},
        // Every field is checked before it is converted.
        {"{\"format\": 5}", "format: expected"},
        {"{\"format\": \"magnethop-replay 1\", \"level\": 1e45, \"seed\": 1, \"input\": \"\"}",
         "level: expected an integer from 0 to 2147483647, got 1e+45"},
        {"{\"format\": \"magnethop-replay 1\", \"level\": 2147483648, \"seed\": 1, \"input\": \"\"}",
         "level: expected an integer"},
        {"{\"format\": \"magnethop-replay 1\", \"level\": 0, \"seed\": -1, \"input\": \"\"}",
         "seed: expected an integer from 0 to 4294967295"},
        {"{\"format\": \"magnethop-replay 1\", \"level\": 0, \"seed\": 1, \"failedLevel\": [[1]], \"input\": \"\"}",
         "failedLevel: expected an integer from -1 to 2147483647, got an array"},
        {"{\"format\": \"magnethop-replay 1\", \"level\": 0, \"seed\": 1, \"frameDelta\": 1e300, \"input\": \"\"}",
         "frameDelta"},
        {"{\"format\": \"magnethop-replay 1\", \"level\": 0, \"seed\": 1, \"input\": 3}", "input"},
    };
    for (const Case& c : cases) {
        Replay r;
        std::string error;
        EXPECT_FALSE(r.FromJson(c.text, error)) << c.text;
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
}

// The limit is 3600 s of game time, so the number of frames allowed depends on the step: 3600 /
// 0.1 = 36000 frames, and 216000 without a frameDelta, which means a default step of 1/60 s. Both
// ends of the step range, 0.001 and 0.1, are accepted themselves, and so is an event on the very
// last frame.
TEST(Session, ReplaysThatWouldNotEndAreRefused) {
    // The frame step and the input's frames decide how long a replay runs: each must end.
    auto replay = [](const std::string& delta, const std::string& input) {
        // In the raw string the \n stays a backslash and an n, which is the JSON escape for a line
        // break; the cases write \\n for the same result. An empty delta leaves the key out, so
        // the default step applies.
        return R"({"format": "magnethop-replay 1", "level": 0, "seed": 1)" +
               (delta.empty() ? std::string() : ", \"frameDelta\": " + delta) +
               R"(, "input": "magnethop-input 1\n)" + input + R"("})";
    };
    struct Case {
        std::string text;
        const char* reason;  ///< "" : accepted
    } cases[] = {
        {replay("1e-30", "end 10\\n"),
         "frameDelta: expected seconds from 0.001 to 0.1 (1/1000 to 1/10), got 1e-30"},
        {replay("0.0009", "end 10\\n"), "frameDelta: expected seconds from 0.001"},
        {replay("0.11", "end 10\\n"), "frameDelta: expected seconds from 0.001"},
        {replay("0.001", "end 10\\n"), ""},
        {replay("0.1", "end 10\\n"), ""},
        {replay("", "2000000000 down 5 5\\nend 291\\n"),
         "input: an event at frame 2000000000 comes after the run's end (end 291)"},
        {replay("", "9200000000000000000 down 5 5\\n"),
         "input: an event at frame 9200000000000000000 comes after 3600 s of game time"},
        {replay("", "end 9200000000000000000\\n"), "a replay lasts at most 3600 s (216000 frames"},
        {replay("0.1", "end 36001\\n"), "a replay lasts at most 3600 s (36000 frames"},
        {replay("0.1", "36000 down 5 5\\nend 36000\\n"), ""},
        {replay("", "290 down 5 5\\n291 up 5 5\\nend 291\\n"), ""},
        {replay("", "200 down 5 5\\n"), ""},  // no end given: the events' own length
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Replay r;
        std::string error;
        const bool ok = r.FromJson(c.text, error);
        // The first character of reason decides the outcome: the terminator means the replay must
        // load, and only the refused cases go on to have their message checked.
        EXPECT_EQ(ok, !*c.reason) << error;
        if (*c.reason) {
            EXPECT_NE(error.find(c.reason), std::string::npos) << error;
        }
    }
}

TEST(Session, TapTimesBecomeFramesOfPressAndRelease) {
    std::vector<float> times;
    ASSERT_TRUE(app::ParseTapTimes("0.5,1.25,3", times));
    EXPECT_EQ(times, (std::vector<float>{0.5f, 1.25f, 3.0f}));
    // The list holds an empty entry, text, a wrong separator, a negative time, a trailing unit,
    // the words C number parsing takes for infinity and NaN, and times above the limit. That limit
    // is 86400 s inclusive, so 86401 fails and the next line passes.
    for (const char* bad : {"1,,2", "x", "1;2", "-1", "0.5s", "inf", "nan", "1e30", "86401"})
        EXPECT_FALSE(app::ParseTapTimes(bad, times)) << bad;
    EXPECT_TRUE(app::ParseTapTimes("86400", times));
    EXPECT_TRUE(app::ParseTapTimes("", times));
    // The call with 86400 came just before, so an empty vector shows that the parser replaces the
    // old contents instead of adding to them.
    EXPECT_TRUE(times.empty());

    // A time becomes a frame by dividing by the step: 0.5 s * 60 = 30 and 1.25 s * 60 = 75. Each
    // tap gives two events, the release one frame after the press, at the middle of the screen:
    // 1080 / 2 = 540 and 1920 / 2 = 960.
    auto script = app::TapScript({0.5f, 1.25f}, 1.0f / 60.0f, 1080, 1920);
    const auto& ev = script.events();
    ASSERT_EQ(ev.size(), 4u);
    EXPECT_EQ(ev[0].frame, 30);
    EXPECT_EQ(ev[1].frame, 31);
    EXPECT_EQ(ev[2].frame, 75);
    EXPECT_EQ(ev[0].event.position, eng::Vec2(540, 960));
}

// The whole string is compared, so key order and rounding are fixed too: time and wallMs keep
// three decimals (4.56789 becomes 4.568), the frame times four (0.123456 becomes 0.1235). Adding
// or moving a field means changing this text.
TEST(Session, ReportIsOneJsonLineWithEveryField) {
    app::RunReport r;
    r.completed = true;
    r.levelNumber = 3;
    r.levelIndex = 2;
    r.time = 4.56789f;
    r.taps = 5;
    r.coins = 57;
    r.state = "LEVEL_PLAYING";
    r.holding = "Blue2";
    r.bonusIndex = 4;
    r.frames = 280;
    r.wallMs = 12.34567;
    r.worstFrameMs = 0.123456;
    r.medianFrameMs = 0.0123456;
    r.worstFrame = 17;
    r.drawnFrames = 4;  // draw calls are given per drawn frame
    // Divided by the four drawn frames and not by the 280 frames run: 10 / 4 = 2.5 and 7 / 4 =
    // 1.75.
    r.drawCalls = 10;
    r.shadowDrawCalls = 7;
    EXPECT_EQ(r.ToJson(),
              "{\"completed\":true,\"failed\":false,\"levelNumber\":3,\"levelIndex\":2,\"time\":4.568,"
              "\"taps\":5,\"coins\":57,\"state\":\"LEVEL_PLAYING\",\"holding\":\"Blue2\","
              "\"runners\":[],\"place\":0,\"bonusIndex\":4,\"playerAlive\":true,\"frames\":280,"
              "\"wallMs\":12.346,\"worstFrameMs\":0.1235,\"medianFrameMs\":0.0123,"
              "\"worstFrame\":17,\"peakRssMb\":0.0,\"peakVirtualMb\":0.0,\"drawCallsPerFrame\":2.5,"
              "\"shadowDrawCallsPerFrame\":1.75,\"attempts\":1,\"failedAttempts\":[],"
              "\"outOfViewFrames\":0,\"hops\":0,\"blindHops\":0,\"blindHopTargets\":[],"
              "\"runnersOutOfViewFrames\":0}");

    // What the camera showed: the framing figures, summed over the attempts.
    r.framing.outOfViewFrames = 3;
    r.framing.hops = 4;
    r.framing.blindHops = 1;
    r.framing.blindHopTargets = {"Red3"};
    r.framing.runnersOutOfViewFrames = 7;
    // The closing brace in the expected text pins the framing figures to the end of a report on a
    // single run.
    EXPECT_NE(r.ToJson().find("\"outOfViewFrames\":3,\"hops\":4,\"blindHops\":1,"
                              "\"blindHopTargets\":[\"Red3\"],\"runnersOutOfViewFrames\":7}"),
              std::string::npos)
        << r.ToJson();

    // The values are state, surface and rank in that order; a rank of -1 is written as it is.
    r.runners = {{"DANCE", 3, 0}, {"PLAY", 1, -1}};
    EXPECT_NE(r.ToJson().find("\"runners\":[{\"state\":\"DANCE\",\"surface\":3,\"rank\":0},"
                              "{\"state\":\"PLAY\",\"surface\":1,\"rank\":-1}],"),
              std::string::npos)
        << r.ToJson();

    // A run of several attempts adds whether they agreed, and each attempt's summary.
    r.several = true;
    r.attempts = 2;
    r.sameEndState = false;
    r.failedAttempts = {"b.replay.json"};
    // The end state is written as sixteen hex digits in a string, so 0xabc gets thirteen leading
    // zeros. A JSON number could lose digits of a 64-bit value in readers that use doubles.
    r.runs = {{"a.replay.json", true, 1.5f, 90, 0xabcull, {}, 0.5, 0.05, 12},
              {"b.replay.json", false, 2.0f, 120, 1, {}}};
    const std::string several = r.ToJson();
    for (const char* part :
         {"\"attempts\":2,\"failedAttempts\":[\"b.replay.json\"],\"sameEndState\":false,\"runs\":[",
          "{\"replay\":\"a.replay.json\",\"completed\":true,\"time\":1.5,\"frames\":90,"
          "\"endState\":\"0000000000000abc\",\"outOfViewFrames\":0,\"blindHops\":0,"
          "\"runnersOutOfViewFrames\":0,\"worstFrameMs\":0.5,\"medianFrameMs\":0.05,"
          "\"worstFrame\":12}"})
        EXPECT_NE(several.find(part), std::string::npos) << several;
}

// The place is set first and failed only later, so the same report is seen without and then with
// the failedAt field. Its coordinates are rounded to three decimals: 1.23456 becomes 1.235.
TEST(Session, AFailedReportSaysWhereAndOnWhichHop) {
    app::RunReport r;
    r.hasFailedAt = true;
    r.failedAt = eng::Vec3(1.23456f, -4.5f, 0.0f);
    r.failedHop = 2;
    // Only a failed attempt has a place of failure, whatever the watch kept.
    EXPECT_EQ(r.ToJson().find("\"failedAt\""), std::string::npos) << r.ToJson();
    r.failed = true;
    EXPECT_NE(r.ToJson().find("\"bonusIndex\":0,\"failedAt\":[1.235,-4.5,0.0],\"failedHop\":2,"),
              std::string::npos)
        << r.ToJson();
}

TEST(Session, TheSceneFingerprintSeesEveryPoseAndActiveFlag) {
    eng::TestWorld w;
    eng::GameObject& root = w.Create("Root");
    eng::GameObject& child = w.Create("Child", &root.transform());
    const uint64_t start = app::SceneFingerprint();
    // Two calls with nothing changed between them must agree, or the differences below would prove
    // nothing.
    EXPECT_EQ(app::SceneFingerprint(), start);
    // A millionth of a unit on a child object is enough to change the value, so poses must not be
    // rounded coarsely before hashing.
    child.transform().SetLocalPosition({0.0f, 1e-6f, 0.0f});
    const uint64_t moved = app::SceneFingerprint();
    EXPECT_NE(moved, start);
    child.SetActive(false);
    EXPECT_NE(app::SceneFingerprint(), moved);
    child.SetActive(true);
    // Switching the child back on restores the earlier value: the fingerprint depends on the
    // present state and not on how the scene got there.
    EXPECT_EQ(app::SceneFingerprint(), moved);
}
