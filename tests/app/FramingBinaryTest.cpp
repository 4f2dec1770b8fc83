// What the camera shows, measured by the binary: the report's framing figures, the framing
// tool over the shipped replays, and the check that refuses a level whose camera does not
// follow the ragdoll. Each is shown to catch a broken camera in a copy of the assets.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include <nlohmann/json.hpp>

#include "Binary.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;

namespace {

// Runs the built game binary against a temporary copy of the shipped assets and reads its exit
// codes and text output. The first test takes framing figures from a headless replay's JSON
// report, then rewrites the main scene with one camera fault at a time and looks for that fault in
// the report, the framing tool and the content check. The second test gives the framing tool
// arguments it has to refuse. Edits touch the copy alone, so the source assets stay as they are.
class FramingBinary : public ::testing::Test {
  protected:
    mh::TempDir dir;
    mh::Result Run(const std::vector<std::string>& args) { return mh::Run(args, dir.path()); }
    std::string CopyAssets() {
        const std::string root = dir / "assets";
        fs::copy(std::string(MH_SOURCE_DIR) + "/assets", root, fs::copy_options::recursive);
        return root;
    }
    static std::string ReplayOf(const std::string& root, const char* level) {
        return root + "/levels/replays/" + level + ".replay.json";
    }
    /// The report of a replay played at a screen size.
    nlohmann::json Report(const std::string& root, const char* level, const char* w, const char* h) {
        mh::Result r = Run({"--headless", "--assets", root, "--replay", ReplayOf(root, level),
                            "--width", w, "--height", h, "--report", "json"});
        // The search starts at the second-last character, so a closing newline is not taken for
        // the start of the last line: "a\nb\n" has size 4, the search from index 2 finds the
        // newline at 1, and "b\n" is kept. With no earlier newline, npos + 1 wraps to 0 and the
        // whole text is used.
        const std::string last = r.out.substr(r.out.find_last_of('\n', r.out.size() - 2) + 1);
        // With exceptions off, bad JSON gives a discarded value, which the object test below turns
        // into a failure that shows the output.
        nlohmann::json j = nlohmann::json::parse(last, nullptr, false);
        EXPECT_TRUE(j.is_object()) << r.out << r.err;
        // An empty object lets callers go on: value() throws on anything that is not an object,
        // but falls back to its default here.
        return j.is_object() ? j : nlohmann::json::object();
    }
    static std::string LastLine(const std::string& text) {
        return text.substr(text.find_last_of('\n', text.size() - 2) + 1);
    }
};

/// `text` with the first `what` replaced by `with` (the test fails when it is not there).
std::string Replace(std::string text, const std::string& what, const std::string& with = "") {
    const size_t at = text.find(what);
    EXPECT_NE(at, std::string::npos) << what;
    // The unchanged text is returned after a failed match, because replace() would throw at npos.
    return at == std::string::npos ? text : text.replace(at, what.size(), with);
}

TEST_F(FramingBinary, TheShippedCameraShowsEverythingAndABrokenOneIsCaught) {
    const std::string root = CopyAssets();
    // As shipped: a race level on a tall phone, everything seen.
    nlohmann::json good = Report(root, "level13", "1080", "2400");
    EXPECT_EQ(good.value("completed", false), true);
    // The default of -1 makes a missing field fail instead of passing as a clean zero.
    EXPECT_EQ(good.value("outOfViewFrames", -1), 0);
    EXPECT_EQ(good.value("blindHops", -1), 0);
    EXPECT_EQ(good.value("runnersOutOfViewFrames", -1), 0);
    // The two defaults differ, so a report lacking both counts fails as well.
    EXPECT_EQ(good.value("hops", 0), good.value("taps", -1)) << "every hop landed and was judged";

    const std::string main = root + "/scenes/Main.scene.json";
    const std::string shipped = mh::ReadText(main);
    struct Case {
        const char* name;
        std::function<std::string(const std::string&)> edit;
        const char* level;
        const char* figure;  ///< the report's field that must rise above 0
        const char* tool;    ///< what the framing tool's last line says
        const char* check;   ///< what `check` says ("" when it passes)
    } cases[] = {
        {"a camera that only follows the head",
         [](const std::string& s) { return Replace(s, "{\"type\": \"CameraFraming\"},"); },
         "level13", "blindHops", "blind hop", ""},
        {"a camera that only follows the head, in a race",
         [](const std::string& s) { return Replace(s, "{\"type\": \"CameraFraming\"},"); },
         "level13", "runnersOutOfViewFrames", "with a rival out of view", ""},
        {"a camera that stays where it is",
         [](const std::string& s) {
             // This must match the scene file's text exactly, spacing included; a changed damping
             // or offset there fails the test in Replace.
             return Replace(s, "{\"type\": \"FollowBody\", \"damping\": [0.6, 0.8, 0.4], "
                               "\"followOffset\": [0, 2.5, -14], \"maxBackOff\": 12},");
         },
         "level12", "outOfViewFrames", "with the head out of view", "leaves the view"},
        {"no camera at all",
         [](const std::string& s) {
             return Replace(s, "\"cams\": [\"Follow Camera\"]", "\"cams\": []");
         },
         "level12", nullptr, nullptr, "there is no camera"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each edit starts from the shipped text, so the faults never add up from case to case.
        mh::WriteText(main, c.edit(shipped));
        // Without a camera there is no figure to measure, so that case goes straight to the
        // content check.
        if (c.figure) {
            nlohmann::json bad = Report(root, c.level, "1080", "2400");
            EXPECT_GT(bad.value(c.figure, 0), 0) << bad.dump();
            // The tool takes a level's place in the list, counted from 0, while the replay's name
            // counts from 1: level13 is entry 12.
            mh::Result tool = Run({"framing", "--assets", root, "--jobs", "2", "--sizes", "1080x2400",
                                   "--level", c.level == std::string("level13") ? "12" : "11"});
            EXPECT_EQ(tool.code, 1) << tool.out << tool.err;
            const std::string last = LastLine(tool.err);
            EXPECT_NE(last.find("magnethop: framing: level "), std::string::npos) << tool.err;
            EXPECT_NE(last.find("at 1080x2400"), std::string::npos) << tool.err;
            EXPECT_NE(last.find(c.tool), std::string::npos) << tool.err;
        }
        mh::Result check = Run({"check", "--assets", root});
        // An empty text means the check is expected to pass: removing CameraFraming shows up in
        // the played replay, not in the check.
        if (*c.check) {
            EXPECT_EQ(check.code, 1) << check.out;
            EXPECT_NE(check.out.find(c.check), std::string::npos) << check.out;
        } else {
            EXPECT_EQ(check.code, 0) << check.out;
        }
    }
}

TEST_F(FramingBinary, TheFramingToolRefusesWhatItCannotMeasure) {
    const std::string root = CopyAssets();
    struct Case {
        std::vector<std::string> args;
        // Malformed sizes exit with 2; a replay or folder that cannot be found exits with 1.
        int code;
        const char* line;
    } cases[] = {
        {{"framing", "--sizes", "1080"}, 2, "--sizes 1080: expected WIDTHxHEIGHT"},
        {{"framing", "--sizes", "0x960"}, 2, "--sizes 0x960"},
        {{"framing", "--level", "40", "--assets", root}, 1, "no replay of level list entry 40"},
        {{"framing", "--replays", dir / "nowhere"}, 1, "no such folder"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.back());
        mh::Result r = Run(c.args);
        EXPECT_EQ(r.code, c.code) << r.err;
        // Only the last line of the error output is searched, so the refusal has to be the final
        // thing said.
        EXPECT_NE(LastLine(r.err).find(c.line), std::string::npos) << r.err;
    }
}

}  // namespace
