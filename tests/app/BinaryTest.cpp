// The real binary's contract with tools: exit codes and their one line, and the developer-mode
// rule (the player's save and analytics record stay untouched unless a path is given).
#include <gtest/gtest.h>

#include <filesystem>

#include "Binary.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;

namespace {

class BinaryTest : public ::testing::Test {
  protected:
    mh::TempDir dir;
    /// The player's folders point into the test's own folder.
    std::map<std::string, std::string> home{{"HOME", dir / "home"},
                                            {"XDG_DATA_HOME", dir / "home/data"},
                                            {"XDG_STATE_HOME", dir / "home/state"}};
    mh::Result Run(const std::vector<std::string>& args) { return mh::Run(args, dir.path(), home); }

    /// A copy of the shipped assets to break.
    std::string CopyAssets() {
        const std::string root = dir / "assets";
        fs::copy(std::string(MH_SOURCE_DIR) + "/assets", root, fs::copy_options::recursive);
        return root;
    }
    std::string Replay() const { return std::string(MH_SOURCE_DIR) + "/assets/levels/replays/level01.replay.json"; }
};

struct ExitCase {
    const char* name;
    std::vector<std::string> args;
    int code;
    const char* line;  ///< stderr's last line contains this
};

TEST_F(BinaryTest, ExitCodesSayWhatHappened) {
    mh::WriteText(dir / "broken.replay.json", R"({"format": 5, "level": 0, "seed": 1, "input": ""})");
    mh::WriteText(dir / "idle.replay.json",
                  R"({"format": "magnethop-replay 1", "level": 0, "seed": 1,
                      "input": "magnethop-input 1\nend 1\n"})");
    mh::WriteText(dir / "blocker", "a file where a folder should be");
    const std::vector<ExitCase> cases = {
        {"a finished replay", {"--headless", "--replay", Replay(), "--report", "json"}, 0, ""},
        {"an unknown scene", {"--headless", "--scene", "NoSuchScene", "--frames", "5"}, 1,
         "magnethop: scene 'NoSuchScene' cannot be loaded: no asset 'scenes/NoSuchScene.scene.json'"},
        {"a broken replay", {"--headless", "--replay", dir / "broken.replay.json"}, 1,
         "format: expected \"magnethop-replay 1\""},
        {"a missing replay", {"--headless", "--replay", dir / "none.replay.json"}, 1,
         "no such file"},
        {"a replay that does not finish", {"--headless", "--replay", dir / "idle.replay.json", "--report", "json"}, 1,
         "did not finish its level (it ended in LEVEL_START)"},
        {"a screenshot that cannot be written",
         {"--offscreen", "--screenshot", dir / "blocker/shot.png", "--frames", "2"}, 1,
         "the screenshot"},
        {"an unknown option", {"--bogus"}, 2, ""},
        {"a tap time that is not finite", {"--headless", "--taps", "inf"}, 2, "--taps"},
        {"a tap time too large for frames", {"--headless", "--taps", "1e30"}, 2, "--taps"},
        {"a negative level", {"--headless", "--level", "-3"}, 2, ""},
        {"headless without a frame limit or taps", {"--headless"}, 0, ""},
    };
    for (const ExitCase& c : cases) {
        SCOPED_TRACE(c.name);
        mh::Result r = Run(c.args);
        EXPECT_EQ(r.code, c.code) << r.err;
        std::string last = r.err.substr(r.err.find_last_of('\n', r.err.size() - 2) + 1);
        EXPECT_NE(last.find(c.line), std::string::npos) << r.err;
    }
}

TEST_F(BinaryTest, ContentTheGameCannotPlayFailsTheRunAndTheCheck) {
    const std::string root = CopyAssets();
    const std::string main = root + "/scenes/Main.scene.json";
    const std::string good = mh::ReadText(main);
    struct Case {
        const char* name;
        std::function<std::string(std::string)> edit;
        const char* run;    ///< the run's last line
        const char* check;  ///< a line of the check
    } cases[] = {
        {"an empty level list",
         [](std::string s) {
             size_t a = s.find("\"levelData\": ["), b = s.find(']', a);
             return s.replace(a, b - a + 1, "\"levelData\": []");
         },
         "the level list cannot build a level", "levelData is empty"},
        {"a null level entry",
         [](std::string s) {
             size_t a = s.find("\"levels/level01.json\"");
             return s.replace(a, std::string("\"levels/level01.json\"").size(), "null");
         },
         "the level list cannot build a level", "levelData/0 is null"},
        {"a Main without a game controller", [](std::string) { return std::string(R"({"objects": []})"); },
         "scene 'Main' has no GameController", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        mh::WriteText(main, c.edit(good));
        mh::Result run = Run({"--headless", "--assets", root});
        EXPECT_EQ(run.code, 1) << run.err;
        EXPECT_NE(run.err.find(c.run), std::string::npos) << run.err;
        if (*c.check) {
            mh::Result check = Run({"check", "--assets", root});
            EXPECT_EQ(check.code, 1);
            EXPECT_NE(check.out.find(c.check), std::string::npos) << check.out;
        }
    }
}

TEST_F(BinaryTest, DeveloperModesLeaveThePlayersSaveAndRecordAlone) {
    const std::string data = dir / "home/data/magnethop";
    const std::string state = dir / "home/state/magnethop";
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"--headless", "--frames", "30"},
             {"--headless", "--level", "3", "--taps", "0.5", "--frames", "120"},
             {"--headless", "--replay", Replay()},
             {"--headless", "--record", dir / "run.replay.json", "--frames", "60"},
             {"--offscreen", "--screenshot", dir / "shot.png", "--frames", "3"},
             {"--scene", "Showcase", "--frames", "3"},
         }) {
        SCOPED_TRACE(args[0] + " " + args[1]);
        mh::Result r = Run(args);
        EXPECT_EQ(r.code, 0) << r.err;
        EXPECT_FALSE(fs::exists(data)) << "the player's save was touched";
        EXPECT_FALSE(fs::exists(state)) << "the player's analytics record was touched";
    }
    // Named files are used, and only those.
    mh::Result r = Run({"--headless", "--replay", Replay(), "--prefs", dir / "p.json",
                        "--analytics", dir / "a.jsonl"});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_NE(mh::ReadText(dir / "p.json").find("\"level\": 1"), std::string::npos);
    EXPECT_NE(mh::ReadText(dir / "a.jsonl").find("\"status\":\"complete\""), std::string::npos);
    EXPECT_FALSE(fs::exists(data));
    // The plain game (in a window, here the offscreen driver's) is the player's own.
    r = Run({"--frames", "3"});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_TRUE(fs::exists(data + "/prefs.json.lock"));
    EXPECT_TRUE(fs::exists(state + "/analytics.jsonl"));
}

// A replay given a frame count plays exactly that long, on past its input and its cleared
// panel, and the report says whether the player lived through all of it.
TEST_F(BinaryTest, AReplayWithAFrameCountRunsOnPastThePanel) {
    struct Case {
        std::vector<std::string> args;
        const char* frames;
        const char* alive;
        const char* state;
    } cases[] = {
        {{"--headless", "--replay", Replay(), "--report", "json"}, nullptr, "\"playerAlive\":true",
         "LEVEL_COMPLETE_PANEL"},
        {{"--headless", "--replay", Replay(), "--frames", "900", "--report", "json"}, "\"frames\":900,",
         "\"playerAlive\":true", "LEVEL_COMPLETE_PANEL"},
        // Launched into nothing (the second tap too early): the ragdoll falls to its death.
        {{"--headless", "--level", "5", "--taps", "1.4,2.3", "--report", "json"}, nullptr,
         "\"playerAlive\":false", "LEVEL_FAILED_PANEL"},
    };
    for (const Case& c : cases) {
        mh::Result r = Run(c.args);
        SCOPED_TRACE(r.out);
        const std::string report = r.out.substr(std::min(r.out.size(), r.out.rfind("{\"completed\"")));
        EXPECT_NE(report.find(c.alive), std::string::npos);
        EXPECT_NE(report.find(c.state), std::string::npos);
        if (c.frames) {
            EXPECT_NE(report.find(c.frames), std::string::npos);
        }
    }
}

TEST_F(BinaryTest, TheSoakPlaysItsAttemptsAndSaysHowTheyWent) {
    mh::Result r = Run({"soak", "--attempts", "30", "--seed", "3"});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.out.find("soak: 30/30 attempts ("), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(" 0 stuck, RSS "), std::string::npos) << r.out;
    EXPECT_FALSE(fs::exists(dir / "home/data/magnethop"));  // the player's save is not touched
    EXPECT_EQ(Run({"soak", "--attempts", "0"}).code, 2);
}

}  // namespace
