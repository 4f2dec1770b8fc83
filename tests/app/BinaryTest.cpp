// The real binary's contract with tools: exit codes and their one line, and the developer-mode
// rule (the player's save and analytics record stay untouched unless a path is given).
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <functional>

#include "Binary.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;

namespace {

// Runs the built binary as a child process and judges it by what a calling tool can see: exit
// code, output, files left behind and, for the memory test, whether it is still running. Several
// tests are tables whose rows pair a command line, or a kind of damage to a private copy of the
// assets, with the text expected back. The fixture supplies the temporary folder, the redirected
// environment and the asset copy. Rows of one test share that folder, so the order of writing,
// damaging and restoring files matters.
class BinaryTest : public ::testing::Test {
  protected:
    // Declared before `home`, whose initializers build their paths from it; members are
    // initialized in declaration order.
    mh::TempDir dir;
    /// The player's folders point into the test's own folder.
    std::map<std::string, std::string> home{{"HOME", dir / "home"},
                                            {"XDG_DATA_HOME", dir / "home/data"},
                                            {"XDG_STATE_HOME", dir / "home/state"}};
    // Hides mh::Run so that calls within the fixture pass `home`. mh::RunWithin and a Child made
    // directly get no such environment, so a test about the player's folders has to start its runs
    // here.
    mh::Result Run(const std::vector<std::string>& args) { return mh::Run(args, dir.path(), home); }

    /// A copy of the shipped assets to break.
    std::string CopyAssets() {
        // Can be called once per test: a second copy onto the same folder would meet existing
        // files, and fs::copy throws on those with these options.
        const std::string root = dir / "assets";
        fs::copy(std::string(MH_SOURCE_DIR) + "/assets", root, fs::copy_options::recursive);
        return root;
    }
    // Points into the source tree, not into the copy from CopyAssets, so damage done to the copy
    // cannot reach it.
    std::string Replay() const { return std::string(MH_SOURCE_DIR) + "/assets/levels/replays/level01.replay.json"; }
};

// One command line and how it must end. In the table, 0 is a run that ended well, 1 a scene,
// replay or screenshot that failed, and 2 an option that is unknown or has a value out of range.
struct ExitCase {
    const char* name;
    std::vector<std::string> args;
    int code;
    const char* line;  ///< stderr's last line contains this
};

TEST_F(BinaryTest, ExitCodesSayWhatHappened) {
    // Well-formed JSON with a number where the format string belongs, so the refusal has to come
    // from checking the field and not from the parser.
    mh::WriteText(dir / "broken.replay.json", R"({"format": 5, "level": 0, "seed": 1, "input": ""})");
    // A valid replay whose input ends at frame 1 without a tap. It loads, but the level never
    // leaves LEVEL_START, and that alone must give exit code 1.
    mh::WriteText(dir / "idle.replay.json",
                  R"({"format": "magnethop-replay 1", "level": 0, "seed": 1,
                      "input": "magnethop-input 1\nend 1\n"})");
    // A regular file used as a parent folder makes `blocker/shot.png` impossible to create even
    // for root, which a folder with restricted permissions would not.
    mh::WriteText(dir / "blocker", "a file where a folder should be");
    // The rows hold only paths. Three of the replays they name are written after the table is
    // built, which is early enough because nothing runs before the loop.
    const std::vector<ExitCase> cases = {
        {"a finished replay", {"--headless", "--replay", Replay(), "--report", "json"}, 0, ""},
        {"an unknown scene",
         {"--headless", "--scene", "NoSuchScene", "--frames", "5"},
         1,
         "magnethop: scene 'NoSuchScene' cannot be loaded: no asset "
         "'scenes/NoSuchScene.scene.json'"},
        {"a broken replay",
         {"--headless", "--replay", dir / "broken.replay.json"},
         1,
         "format: expected \"magnethop-replay 1\""},
        {"a missing replay",
         {"--headless", "--replay", dir / "none.replay.json"},
         1,
         "no such file"},
        {"a replay that does not finish",
         {"--headless", "--replay", dir / "idle.replay.json", "--report", "json"},
         1,
         "did not finish its level (it ended in LEVEL_START)"},
        {"a screenshot that cannot be written",
         {"--offscreen", "--screenshot", dir / "blocker/shot.png", "--frames", "2"},
         1,
         "the screenshot"},
        {"an unknown option", {"--bogus"}, 2, ""},
        {"a tap time that is not finite", {"--headless", "--taps", "inf"}, 2, "--taps"},
        {"a tap time too large for frames", {"--headless", "--taps", "1e30"}, 2, "--taps"},
        {"a negative level",
         {"--headless", "--level", "-3"},
         2,
         "magnethop: --level: Value -3 not in range"},
        {"a negative frame limit",
         {"--headless", "--frames", "-3"},
         2,
         "magnethop: --frames: Value -3"},
        {"no attempt at all", {"--headless", "--repeat", "0"}, 2, "magnethop: --repeat: Value 0"},
        {"solving with no runs at once",
         {"solve", "--level", "0", "--jobs", "0"},
         2,
         "magnethop: --jobs: Value 0 not in range 1 to 4096"},
        {"solving with a negative number of runs",
         {"solve", "--level", "0", "--jobs", "-3"},
         2,
         "magnethop: --jobs: Value -3"},
        {"solving without waiting",
         {"solve", "--level", "0", "--max-wait", "0"},
         2,
         "magnethop: --max-wait"},
        {"the difficulty of a negative level",
         {"difficulty", "--level", "-2"},
         2,
         "magnethop: --level: Value -2"},
        {"a dip larger than a whole clear rate",
         {"difficulty", "--max-dip", "5"},
         2,
         "magnethop: --max-dip: Value 5 not in range"},
        {"measuring with no runs at once",
         {"difficulty", "--jobs", "0"},
         2,
         "magnethop: --jobs: Value 0"},
        {"a soak of no attempts", {"soak", "--attempts", "0"}, 2, "magnethop: --attempts: Value 0"},
        {"a replay with an input event long after its end",
         {"--headless", "--replay", dir / "late.replay.json"},
         1,
         "late.replay.json: input: an event at frame 2000000000 comes after the run's end (end "
         "291)"},
        {"a replay whose input never ends",
         {"--headless", "--replay", dir / "endless.replay.json"},
         1,
         "endless.replay.json: input: an event at frame 9200000000000000000 comes after 3600 s"},
        {"a replay stepping 1e-30 s a frame",
         {"--headless", "--replay", dir / "tiny.replay.json"},
         1,
         "tiny.replay.json: frameDelta: expected seconds from 0.001 to 0.1"},
        {"headless without a frame limit or taps", {"--headless"}, 0, ""},
    };
    // Pastes `delta` in as text, so 1e-30 reaches the file exactly as written. Line breaks in
    // `input` must arrive as a backslash and an n, hence the doubled backslashes in the calls: a
    // real line break inside a JSON string would make the file invalid before the input is looked
    // at.
    auto replay = [](const std::string& delta, const std::string& input) {
        return R"({"format": "magnethop-replay 1", "level": 0, "seed": 1, "frameDelta": )" + delta +
               R"(, "input": "magnethop-input 1\n)" + input + R"("})";
    };
    mh::WriteText(dir / "late.replay.json",
                  replay("0.0166", "2000000000 down 540 960\\nend 291\\n"));
    // The frame number still fits a signed 64-bit integer (at most 9223372036854775807), so it
    // parses and must be refused by its time. At 0.0166 s a frame, 3600 s is reached near frame
    // 216,867. There is no end line to compare it with.
    mh::WriteText(dir / "endless.replay.json",
                  replay("0.0166", "9200000000000000000 down 540 960\\n"));
    // The step is positive and finite, so a check of the sign alone would let it through; only the
    // lower bound of 0.001 refuses it.
    mh::WriteText(dir / "tiny.replay.json", replay("1e-30", "end 10\\n"));
    for (const ExitCase& c : cases) {
        SCOPED_TRACE(c.name);
        mh::Result r = Run(c.args);
        EXPECT_EQ(r.code, c.code) << r.err;
        // Looks for part of the last line only, so log output printed before the final message
        // does not matter.
        EXPECT_NE(r.lastLine().find(c.line), std::string::npos) << r.err;
    }
}

TEST_F(BinaryTest, DamagedContentEndsTheRunAndTheCheckWithOneLineNamingTheFile) {
    const std::string root = CopyAssets();
    const std::string level = root + "/prefabs/levels/level01.prefab.json";
    const std::string piece = root + "/prefabs/pieces/blue_static.prefab.json";
    const std::string main = root + "/scenes/Main.scene.json";
    const std::string project = root + "/project.json";
    // The undamaged texts, read before any case runs. Cases edit these and not the file on disk,
    // so the damage of one never builds on another's.
    std::map<std::string, std::string> shipped;
    // Lists every file that a case below damages. A new case that touches another file has to add
    // it here, or its damage stays in place for the cases after it.
    for (const std::string& f : {level, piece, main, project, root + "/scenes/Boot.scene.json"})
        shipped[f] = mh::ReadText(f);
    auto restore = [&] {
        for (const auto& [f, text] : shipped) {
            // Removing comes first because the last case may have left a folder, a FIFO or a link
            // under this name. Writing straight away would fail on the folder, block on the FIFO
            // for want of a reader, and go through the link into /dev/zero. remove_all deletes the
            // link itself, not its target.
            fs::remove_all(f);
            mh::WriteText(f, text);
        }
    };
    // Replaces the first occurrence of `what`. If the text is not there it comes back unchanged,
    // and the case then fails because the run and the check find nothing wrong.
    auto without = [](std::string text, const std::string& what, const std::string& with = "") {
        const size_t at = text.find(what);
        return at == std::string::npos ? text : text.replace(at, what.size(), with);
    };
    struct Case {
        const char* name;
        // Deferred until the loop calls it after restore(); building the table damages nothing.
        std::function<void()> damage;
        const char* run;    ///< the run's last line holds this (after the asset folder)
        const char* check;  ///< so does a line of the check's
    };
    const std::vector<Case> cases = {
        {"a level without its Ragdoll",
         [&] {
             mh::WriteText(level,
                           without(shipped[level], "\"name\": \"Ragdoll\"", "\"name\": \"Doll\""));
         },
         "/prefabs/levels/level01.prefab.json' cannot be played: it has no child Ragdoll/Head",
         "/scenes/Main.scene.json: GameController on 'GameController': levelData/0: the "
         "levelPrefab "
         "'prefabs/levels/level01.prefab.json' has no child Ragdoll/Head"},
        {"a piece the level uses with a layer out of range",
         [&] {
             mh::WriteText(
                 piece, without(shipped[piece], "\"layer\": \"StickableBlue\"", "\"layer\": 99"));
         },
         "/prefabs/pieces/blue_static.prefab.json: /root/layer: number 99 out of range 0..31",
         "/prefabs/pieces/blue_static.prefab.json: /root/layer: number 99 out of range 0..31"},
        {"a project file that is a folder",
         [&] {
             fs::remove(project);
             fs::create_directory(project);
         },
         "/project.json': it is a folder, not a regular file", "/project.json': it is a folder"},
        {"no Main scene", [&] { fs::remove(main); }, "no asset 'scenes/Main.scene.json'",
         "/scenes/Main.scene.json: missing: the game opens the scene 'Main'"},
        {"no Boot scene", [&] { fs::remove(root + "/scenes/Boot.scene.json"); },
         "no asset 'scenes/Boot.scene.json'", "/scenes/Boot.scene.json: missing"},
        {"a Main scene that is a FIFO",
         [&] {
             fs::remove(main);
             ASSERT_EQ(::mkfifo(main.c_str(), 0644), 0);
         },
         "/scenes/Main.scene.json': it is a FIFO, not a regular file",
         "/scenes/Main.scene.json': it is a FIFO"},
        {"a Main scene that is a folder",
         [&] {
             fs::remove(main);
             fs::create_directory(main);
         },
         "/scenes/Main.scene.json': it is a folder", "/scenes/Main.scene.json': it is a folder"},
        {"a Main scene that links to /dev/zero",
         [&] {
             fs::remove(main);
             fs::create_symlink("/dev/zero", main);
         },
         "'scenes/Main.scene.json' leads out of the asset root through a link",
         "/scenes/Main.scene.json: asset path 'scenes/Main.scene.json' leads out of the asset "
         "root"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        restore();
        c.damage();
        // mh::Run waits without a time limit, so a binary that opened the FIFO for reading, or
        // read /dev/zero to its end, would hang this test instead of failing it. The file's type
        // has to be examined before its content.
        mh::Result run = Run({"--headless", "--assets", root, "--frames", "600"});
        EXPECT_EQ(run.code, 1) << run.err;
        EXPECT_NE(run.lastLine().find("magnethop: "), std::string::npos) << run.err;
        EXPECT_NE(run.lastLine().find(c.run), std::string::npos) << run.err;
        mh::Result check = Run({"check", "--assets", root});
        EXPECT_EQ(check.code, 1) << check.out;
        // The check must print the full path: `root` is put in front of the expected text, which
        // is why each of those texts starts with a slash.
        EXPECT_NE(check.out.find(root + c.check), std::string::npos) << check.out;
    }
    // An empty folder has nothing to play and nothing to check.
    fs::create_directory(dir / "empty");
    mh::Result check = Run({"check", "--assets", dir / "empty"});
    EXPECT_EQ(check.code, 1);
    EXPECT_NE(check.out.find("/empty/scenes/Main.scene.json: missing"), std::string::npos)
        << check.out;
    mh::Result run = Run({"--headless", "--assets", dir / "empty"});
    EXPECT_EQ(run.code, 1);
    EXPECT_NE(run.lastLine().find("no asset 'scenes/Boot.scene.json'"), std::string::npos)
        << run.err;
}

// Here the files are valid JSON and can be read, but what they describe cannot be played. Each
// edit starts from the same good text of Main and overwrites the file, so no restoring is needed
// between cases.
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
             // Cuts from the key to the first closing bracket after it, which is the whole list as
             // long as the list holds no nested array. If the key is missing, replace throws
             // std::out_of_range, so the case cannot run on an unedited scene.
             size_t a = s.find("\"levelData\": ["), b = s.find(']', a);
             return s.replace(a, b - a + 1, "\"levelData\": []");
         },
         "the level list cannot build a level", "levelData is empty"},
        {"a null level entry",
         [](std::string s) {
             // The quotes are replaced too, which leaves a JSON null in the list. The list keeps
             // its length, and the check can point at entry 0.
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
        // A case without a text for the check asserts only that the game refuses the content.
        if (*c.check) {
            mh::Result check = Run({"check", "--assets", root});
            EXPECT_EQ(check.code, 1);
            EXPECT_NE(check.out.find(c.check), std::string::npos) << check.out;
        }
    }
}

TEST_F(BinaryTest, DeveloperModesLeaveThePlayersSaveAndRecordAlone) {
    // Follows the XDG folders set in `home`. The loop asserts that the folder itself is absent, so
    // even an empty folder or a lone lock file counts as touching the save. Nothing clears it
    // between rows: once one row creates it, the later rows fail as well.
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
        // Reads two words, so each row needs at least two arguments.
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
    // The level number here and the status below show that the run's results were written into the
    // named files, not merely that the files were created.
    EXPECT_NE(mh::ReadText(dir / "p.json").find("\"level\": 1"), std::string::npos);
    EXPECT_NE(mh::ReadText(dir / "a.jsonl").find("\"status\":\"complete\""), std::string::npos);
    EXPECT_FALSE(fs::exists(data));
    // The plain game (in a window, here the offscreen driver's) is the player's own.
    r = Run({"--frames", "3"});
    // This run has to stay last: it creates the very folders whose absence is asserted above.
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_TRUE(fs::exists(data + "/prefs.json.lock"));
    EXPECT_TRUE(fs::exists(state + "/analytics.jsonl"));
}

TEST_F(BinaryTest, RunningOutOfMemoryEndsWithOneLineAndExitCodeOneNeverAnAbort) {
    // The address sanitizer maps terabytes of shadow memory at start, so under `ulimit -v` a
    // sanitized binary cannot start at all, and its allocator dies on exhaustion by design.
    if (mh::kAddressSanitizer) GTEST_SKIP() << "needs a build without the address sanitizer";
    // The 16 skipped characters are the key with its quotes and colon. From
    // `"peakVirtualMb":212.5,` stod reads 212.5 and stops at the comma. A report without the key
    // gives 0, which the assertions on `base` and `need` turn into a failure.
    auto peakMb = [](const std::string& report) {
        const size_t at = report.find("\"peakVirtualMb\":");
        return at == std::string::npos ? 0.0 : std::stod(report.substr(at + 16));
    };
    // What the process takes before it plays (libraries, the start) and what a level adds.
    const mh::Result idle = Run({"--headless", "--frames", "0", "--report", "json"});
    const std::vector<std::string> level{
        "--headless", "--replay",
        std::string(MH_SOURCE_DIR) + "/assets/levels/replays/level10.replay.json", "--report",
        "json"};
    const mh::Result full = Run(level);
    ASSERT_EQ(full.code, 0) << full.err;
    // Uses peaks of virtual memory, not resident memory, because `ulimit -v` limits address space.
    // With an idle peak of 200 and a full one of 240, base is 200 and need is 40.
    const double base = peakMb(idle.out), need = peakMb(full.out) - base;
    ASSERT_GT(base, 0.0) << idle.out;
    ASSERT_GT(need, 1.0) << full.out;
    // At a quarter of what the level needs, and at other shares of it: the run either plays
    // or ends with exit code 1 and one line; never a signal.
    for (double share : {0.25, 0.125, 0.5, 0.75}) {
        SCOPED_TRACE(share);
        // With base 200 and need 40, a share of 0.25 allows 210 MiB, which is 215040 KiB. The base
        // is granted in full, so it is the level and not the start that runs short.
        const long kib = static_cast<long>((base + need * share) * 1024.0);
        const mh::Result r = mh::RunWithin(kib, level, dir.path());
        // A child ended by a signal reports 128 plus its number, for example 134 for SIGABRT, so
        // accepting only 0 and 1 rules out aborts and crashes.
        EXPECT_TRUE(r.code == 0 || r.code == 1) << "exit " << r.code << ": " << r.err;
        if (r.code == 1) {
            // rfind with position 0 matches only at the start of the line, so the message has to
            // begin with the program's name.
            EXPECT_EQ(r.lastLine().rfind("magnethop: ", 0), 0u) << r.err;
        }
        // Only a quarter is required to fail; the other shares may end either way. The comparison
        // is exact because both sides are the same literal.
        if (share == 0.25) {
            EXPECT_EQ(r.code, 1) << r.err;
        }
    }
    // A hundred million attempts are played one after the other, not set out first: within
    // twice a level's need, the run is still playing after two seconds.
    mh::Child many({"--headless", "--replay",
                    std::string(MH_SOURCE_DIR) + "/assets/levels/replays/level01.replay.json",
                    "--repeat", "100000000"},
                   dir.path(), {},
                   {"/bin/sh", "-c",
                    "ulimit -v " + std::to_string(static_cast<long>((base + 2 * need) * 1024.0)) +
                        " && exec \"$0\" \"$@\""});
    // A Child is used directly because mh::Run would wait for all the attempts to finish.
    std::this_thread::sleep_for(std::chrono::seconds(2));
    // The message, and with it Wait(), is evaluated only if the expectation fails. By then
    // Running() has collected the ended child, so Wait() returns the stored code at once. On
    // success the destructor kills the child, which is still playing.
    EXPECT_TRUE(many.Running()) << "exit " << many.Wait() << ": " << many.err();
}

TEST_F(BinaryTest, ASaveAtTheLimitsIsReadAsTheGameCountsAndSaysWhatItMended) {
    // Coins at the 32-bit limit stay there through a cleared level, in the save and the report.
    mh::WriteText(dir / "p.json", R"({"coins": 2147483647, "failedLevel": -7})");
    mh::Result r =
        Run({"--headless", "--replay", Replay(), "--prefs", dir / "p.json", "--report", "json"});
    ASSERT_EQ(r.code, 0) << r.err;
    // The comma pins the end of the number, so a longer one with the same leading digits would not
    // match. One coin more would no longer fit into a signed 32-bit integer, so the reward for the
    // cleared level must leave the count where it is.
    EXPECT_NE(r.out.find("\"coins\":2147483647,"), std::string::npos) << r.out;
    EXPECT_NE(mh::ReadText(dir / "p.json").find("\"coins\": 2147483647"), std::string::npos);
    EXPECT_NE(r.err.find("holds 'failedLevel' = -7, below -1; clamped to -1."), std::string::npos)
        << r.err;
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
        // The exit code is not asserted, since one of the rows ends in a failed level; the report
        // alone decides.
        mh::Result r = Run(c.args);
        SCOPED_TRACE(r.out);
        // Takes the last report in stdout and ignores whatever precedes it. If there is none,
        // rfind gives npos and min turns that into the length, so the report is empty and the
        // expectations fail, where substr would otherwise throw.
        const std::string report = r.out.substr(std::min(r.out.size(), r.out.rfind("{\"completed\"")));
        EXPECT_NE(report.find(c.alive), std::string::npos);
        EXPECT_NE(report.find(c.state), std::string::npos);
        // A null `frames` means the row asks for no particular length.
        if (c.frames) {
            EXPECT_NE(report.find(c.frames), std::string::npos);
        }
    }
}

TEST_F(BinaryTest, TheSoakPlaysItsAttemptsAndSaysHowTheyWent) {
    mh::Result r = Run({"soak", "--attempts", "30", "--seed", "3"});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.out.find("soak: 30/30 attempts ("), std::string::npos) << r.out;
    // The leading space matters: without it, "10 stuck" would match too.
    EXPECT_NE(r.out.find(" 0 stuck, RSS "), std::string::npos) << r.out;
    EXPECT_FALSE(fs::exists(dir / "home/data/magnethop"));  // the player's save is not touched
    EXPECT_EQ(Run({"soak", "--attempts", "0"}).code, 2);
}

}  // namespace
