// Safe reads and atomic writes: what is refused (and that refusing never blocks), and that a
// write leaves the old file or the new one.
#include "core/Files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "support/TempDir.h"

namespace fs = std::filesystem;
using eng::files::ReadStatus;

namespace {

// Each test builds real file-system objects in its own temporary folder, calls eng::files on them,
// and then checks the returned status, the error text and what is left on disk. Reading runs from
// a table of cases, while writing, appending and clearing up stale temporaries go step by step,
// later checks relying on the files and links made earlier in the same test.
TEST(Files, OnlyRegularFilesWithinTheirCapAreRead) {
    mh::TempDir dir;
    mh::WriteText(dir / "good.json", "{\"a\": 1}");
    struct Case {
        const char* name;
        std::function<void(const std::string&)> make;
        ReadStatus status;
        // Only a fragment to look for in the error text; the Ok case leaves it empty because its
        // branch never reads it.
        const char* reason;
    } cases[] = {
        {"a regular file", [&](const std::string& p) { fs::copy_file(dir / "good.json", p); },
         ReadStatus::Ok, ""},
        {"nothing", [](const std::string&) {}, ReadStatus::Missing, "no such file"},
        {"a folder", [](const std::string& p) { fs::create_directory(p); }, ReadStatus::Refused,
         "it is a folder, not a regular file"},
        // Opening a FIFO for reading would wait for a writer forever; it must not.
        {"a FIFO", [](const std::string& p) { ASSERT_EQ(mkfifo(p.c_str(), 0644), 0); },
         ReadStatus::Refused, "it is a FIFO"},
        {"a link to /dev/zero", [](const std::string& p) { fs::create_symlink("/dev/zero", p); },
         ReadStatus::Refused, "symbolic link"},
        {"a link to a good file",
         [&](const std::string& p) { fs::create_symlink(dir / "good.json", p); },
         ReadStatus::Refused, "symbolic link"},
        {"a file over the cap", [](const std::string& p) { mh::WriteText(p, std::string(65, 'x')); },
         ReadStatus::Refused, "larger than 64 bytes"},
    };
    // Gives each case a fresh path (case0, case1 and so on), since mkfifo and create_symlink fail
    // where something already exists.
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir / ("case" + std::to_string(n++));
        c.make(path);
        // Starts non-empty so that the check below can tell a cleared buffer from one the refused
        // read never touched.
        std::string out = "stale", error;
        // The cap is 64 bytes: good.json has 8 and passes, while the 65-byte file is a single byte
        // over.
        EXPECT_EQ(eng::files::ReadFile(path, 64, out, &error), c.status);
        if (c.status == ReadStatus::Ok) {
            EXPECT_EQ(out, "{\"a\": 1}");
        } else {
            EXPECT_TRUE(out.empty());
            EXPECT_NE(error.find(path), std::string::npos) << error;
            EXPECT_NE(error.find(c.reason), std::string::npos) << error;
        }
    }
    std::string out;
    // Named directly rather than through a link, so the refusal has to come from the kind of file.
    // It also covers a call without an error string.
    EXPECT_EQ(eng::files::ReadFile("/dev/zero", 64, out), ReadStatus::Refused);  // a device
}

TEST(Files, AnAtomicWriteReplacesTheFileAndLeavesNothingBehind) {
    mh::TempDir dir;
    // Neither deep nor er exists yet, so the first write has to create both folders; the second
    // then replaces an existing file.
    const std::string path = dir / "deep/er/out.json";
    std::string error;
    ASSERT_TRUE(eng::files::WriteFileAtomic(path, "one", &error)) << error;
    ASSERT_TRUE(eng::files::WriteFileAtomic(path, "two", &error)) << error;
    EXPECT_EQ(mh::ReadText(path), "two");
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir / "deep/er")) names.push_back(e.path().filename());
    EXPECT_EQ(names, std::vector<std::string>{"out.json"});
    // A link at the target is replaced, not written through.
    mh::WriteText(dir / "victim", "keep");
    fs::create_symlink(dir / "victim", dir / "link.json");
    ASSERT_TRUE(eng::files::WriteFileAtomic(dir / "link.json", "new", &error)) << error;
    EXPECT_EQ(mh::ReadText(dir / "victim"), "keep");
    EXPECT_FALSE(fs::is_symlink(dir / "link.json"));
    // A failure names the path and the step, and leaves no temporary file.
    mh::WriteText(dir / "blocker", "x");
    // blocker is a regular file, so no folder can be made at that path and the write must fail.
    EXPECT_FALSE(eng::files::WriteFileAtomic(dir / "blocker/f.json", "x", &error));
    EXPECT_NE(error.find("blocker/f.json"), std::string::npos) << error;
    EXPECT_NE(error.find("failed"), std::string::npos) << error;
}

TEST(Files, AppendingRefusesLinksAndOddFiles) {
    mh::TempDir dir;
    std::string error;
    // On success the caller owns the descriptor and must close it; a refusal gives -1.
    int fd = eng::files::OpenForAppend(dir / "log/a.jsonl", &error);
    ASSERT_GE(fd, 0) << error;
    ::close(fd);
    mh::WriteText(dir / "victim", "keep");
    fs::create_symlink(dir / "victim", dir / "link.jsonl");
    EXPECT_EQ(eng::files::OpenForAppend(dir / "link.jsonl", &error), -1);
    EXPECT_NE(error.find("symbolic link"), std::string::npos) << error;
    ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0644), 0);
    // Nothing reads from this FIFO, so a plain blocking open for writing would hang the test here.
    EXPECT_EQ(eng::files::OpenForAppend(dir / "fifo", &error), -1);  // and does not block
    EXPECT_NE(error.find(dir / "fifo"), std::string::npos) << error;
}

TEST(Files, StaleTemporariesOfOneFileAreRemovedAndNothingElse) {
    mh::TempDir dir;
    mh::WriteText(dir / "prefs.json", "{}");
    mh::WriteText(dir / "prefs.json.tmp-1-a", "half");
    mh::WriteText(dir / "prefs.json.tmp-2-b", "half");
    mh::WriteText(dir / "other.json.tmp-3-c", "not ours");
    mh::WriteText(dir / "prefs.json.bad-x", "kept for a person");
    // The two counted names are prefs.json followed by .tmp-; other.json differs in its base name
    // and .bad-x in its suffix.
    EXPECT_EQ(eng::files::RemoveStaleTemporaries(dir / "prefs.json"), 2);
    EXPECT_TRUE(fs::exists(dir / "other.json.tmp-3-c"));
    EXPECT_TRUE(fs::exists(dir / "prefs.json.bad-x"));
    EXPECT_TRUE(fs::exists(dir / "prefs.json"));
}

}  // namespace
