// PrefsStore: values survive a reopen, damaged files are kept aside, unreadable ones left alone,
// one store writes a file at a time, write errors are reported.
#include "platform/PrefsStore.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <sys/stat.h>

#include <climits>
#include <filesystem>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>

#include "support/AllocCounter.h"
#include "support/TempDir.h"
#include "core/Log.h"

namespace fs = std::filesystem;
using eng::PrefsStore;

namespace {

// Runs PrefsStore against real files in a temporary folder: a test plants or saves a file, opens a
// store on it, then checks the values, the captured log and the files left behind. A store holds
// its file's lock for as long as it lives, so tests that reopen a file for writing close the
// earlier store first, usually with an inner scope. A store opened while another holds the lock
// can still read, and some tests use that to check what reached the disk. The captured log is
// shared state, so it is cleared before counts are taken. The background tests reuse this fixture
// and compare the result with a store that writes at once.
class PrefsStoreTest : public ::testing::Test {
  protected:
    void SetUp() override {
        eng::log::SetEcho(false);
        // Tests compare exact message counts, so messages left from an earlier test would break
        // them.
        eng::log::ClearCaptured();
    }
    void TearDown() override { eng::log::SetEcho(true); }

    /// The folder's files but the store's lock, which stays beside the file.
    std::vector<std::string> FilesIn() const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(dir.path()))
            if (e.path().filename() != "prefs.json.lock")
                names.push_back(e.path().filename().string());
        // A directory iterator gives names in no fixed order, and callers compare the whole list.
        std::sort(names.begin(), names.end());
        return names;
    }
    // Counts only messages at Warning level that contain "Preference file". Lock warnings
    // ("Preference lock") and failed saves (logged as errors) are not included, so tests for those
    // count them separately.
    int Warnings() const {
        auto level = eng::log::Level::Warning;
        return eng::log::CountContaining("Preference file", &level);
    }

    // Must be declared before file, whose initialiser uses it; members are initialised in order of
    // declaration.
    mh::TempDir dir;
    std::string file = dir / "prefs.json";
};

TEST_F(PrefsStoreTest, ValuesSurviveAReopenAndAbsentKeysReadAsTheirDefault) {
    {
        // The inner scope destroys this store before the reopen below, so the values checked there
        // come from the disk and not from this object.
        PrefsStore s(file);
        EXPECT_FALSE(s.HasKey("level"));
        EXPECT_EQ(s.GetInt("failedLevel", -1), -1);
        EXPECT_TRUE(s.SetInt("level", 7));
        EXPECT_TRUE(s.SetInt("failedLevel", -1));
        EXPECT_TRUE(s.SetInt("coins", INT32_MAX));
        EXPECT_TRUE(s.SetInt("min", INT32_MIN));
        EXPECT_TRUE(s.SetInt("level", 8));  // overwrite
        // Each successful SetInt is one write, the overwrite included: level, failedLevel, coins,
        // min and level again make 5.
        EXPECT_EQ(s.writeCount(), 5);
    }
    PrefsStore s(file);
    EXPECT_EQ(s.GetInt("level", 0), 8);
    // The default differs from the stored -1 on purpose: with -1 as the default, a lost value
    // would look the same as a saved one.
    EXPECT_EQ(s.GetInt("failedLevel", 5), -1);
    EXPECT_EQ(s.GetInt("coins"), INT32_MAX);
    EXPECT_EQ(s.GetInt("min"), INT32_MIN);
    EXPECT_EQ(s.GetInt("lastLevel", 3), 3);
    EXPECT_TRUE(s.movedAsidePath().empty());
    EXPECT_EQ(Warnings(), 0);

    // The file is a flat JSON object, and no temporary file is left behind.
    auto doc = nlohmann::json::parse(mh::ReadText(file));
    // Parsed documents are compared, so key order and spacing in the file do not matter.
    EXPECT_EQ(doc,
              nlohmann::json(
                  {{"level", 8}, {"failedLevel", -1}, {"coins", INT32_MAX}, {"min", INT32_MIN}}));
    EXPECT_EQ(FilesIn(), std::vector<std::string>{"prefs.json"});
}

TEST_F(PrefsStoreTest, DeletionsReachTheDisk) {
    {
        PrefsStore s(file);
        s.SetInt("a", 1);
        s.SetInt("b", 2);
        s.SetInt("c", 3);
        EXPECT_TRUE(s.DeleteKey("b"));
        // Deleting an absent key counts as success, although nothing changes.
        EXPECT_TRUE(s.DeleteKey("nope"));
        EXPECT_FALSE(s.HasKey("b"));
        // Three sets and the deletion of "b" make the 4.
        EXPECT_EQ(s.writeCount(), 4);  // deleting an absent key writes nothing
    }
    {
        PrefsStore s(file);
        EXPECT_TRUE(s.HasKey("a"));
        EXPECT_FALSE(s.HasKey("b"));
        EXPECT_EQ(s.GetInt("c"), 3);
        EXPECT_TRUE(s.DeleteAll());
    }
    PrefsStore s(file);
    EXPECT_TRUE(s.values().empty());
    // DeleteAll leaves a file holding an empty object; it does not remove the file.
    EXPECT_EQ(nlohmann::json::parse(mh::ReadText(file)), nlohmann::json::object());
}

TEST_F(PrefsStoreTest, MissingFoldersAreMadeAndOpeningWritesNoFile) {
    std::string deep = dir / "x/y/magnethop/prefs.json";
    PrefsStore s(deep);
    EXPECT_FALSE(fs::exists(deep));  // opening alone writes nothing
    EXPECT_TRUE(s.SetInt("level", 1));
    // The first store is still open, so this temporary one cannot take the lock, but it reads the
    // file. Getting 1 back shows that the save reached the disk through folders that did not exist
    // before.
    EXPECT_EQ(PrefsStore(deep).GetInt("level"), 1);
    EXPECT_EQ(Warnings(), 0);
}

struct DamagedCase {
    // Used as the suffix of the generated test's name, so it must be unique and made of letters,
    // digits or underscores.
    const char* name;
    // A std::string, not a C string, because one case contains zero bytes.
    std::string content;
};

// Joins the fixture with a parameter, so a TEST_P body can use file and Warnings() beside
// GetParam().
class DamagedFileTest : public PrefsStoreTest, public ::testing::WithParamInterface<DamagedCase> {};

TEST_P(DamagedFileTest, DefaultsAreUsedAndTheFileIsKeptAside) {
    const std::string& bad = GetParam().content;
    mh::WriteText(file, bad);

    PrefsStore s(file);
    // One bad value discards the whole file: in the FloatValue case "level": 2 is valid by itself,
    // yet it is not kept, because coins is 1.5.
    EXPECT_FALSE(s.HasKey("level"));
    EXPECT_EQ(s.GetInt("level", 0), 0);
    EXPECT_EQ(s.GetInt("failedLevel", -1), -1);
    EXPECT_TRUE(s.values().empty());
    EXPECT_EQ(Warnings(), 1);
    EXPECT_EQ(eng::log::CountContaining(s.movedAsidePath()), 1);

    // The damaged bytes are kept, under a name that says what happened.
    ASSERT_FALSE(s.movedAsidePath().empty());
    // rfind with position 0 can match only at the start, so a result of 0 means the name begins
    // with this prefix.
    EXPECT_EQ(fs::path(s.movedAsidePath()).filename().string().rfind("prefs.json.bad-", 0), 0u);
    EXPECT_EQ(mh::ReadText(s.movedAsidePath()), bad);
    // The file was moved, not copied, which frees the name for the next save.
    EXPECT_FALSE(fs::exists(file));

    // The next save starts a good file beside the kept one.
    EXPECT_TRUE(s.SetInt("level", 2));
    EXPECT_EQ(PrefsStore(file).GetInt("level"), 2);
    // The new file and the kept one; FilesIn leaves out the lock.
    EXPECT_EQ(FilesIn().size(), 2u);
}

// Garbage passes its length, 11, because a plain C string would end at the first zero byte.
// TooLarge and TooSmall lie exactly one outside the int32_t range, at INT32_MAX + 1 and INT32_MIN
// - 1. The lambda turns each case's name into the test's suffix.
INSTANTIATE_TEST_SUITE_P(
    Cases, DamagedFileTest,
    ::testing::Values(DamagedCase{"Truncated", "{\n  \"coins\": 120,\n  \"lev"},
                      DamagedCase{"Empty", ""},
                      DamagedCase{"Garbage", std::string("\x89PNG\r\n\x1a\n\0\0\xff", 11)},
                      DamagedCase{"NotAnObject", "[1, 2, 3]"},
                      DamagedCase{"StringValue", R"({"level": "3"})"},
                      DamagedCase{"FloatValue", R"({"level": 2, "coins": 1.5})"},
                      DamagedCase{"NestedValue", R"({"level": {"n": 1}})"},
                      DamagedCase{"NullValue", R"({"level": null})"},
                      DamagedCase{"BoolValue", R"({"level": true})"},
                      DamagedCase{"TooLarge", R"({"coins": 2147483648})"},
                      DamagedCase{"TooSmall", R"({"coins": -2147483649})"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PrefsStoreTest, AFileThatCannotBeReadIsLeftAloneAndProgressStaysInMemory) {
    struct Case {
        const char* name;
        // Returns void, as ASSERT_EQ needs inside a lambda. A fatal failure there leaves only the
        // lambda, not the test.
        std::function<void(const std::string&)> make;
    } cases[] = {
        {"a folder", [](const std::string& p) { fs::create_directory(p); }},
        {"a FIFO", [](const std::string& p) { ASSERT_EQ(mkfifo(p.c_str(), 0644), 0); }},
        {"a link to /dev/zero", [](const std::string& p) { fs::create_symlink("/dev/zero", p); }},
        {"a link to a good file",
         [&](const std::string& p) {
             // The link's target is a valid save, so it is the link itself that makes the store
             // keep to memory.
             mh::WriteText(dir / "elsewhere.json", R"({"level": 9})");
             fs::create_symlink(dir / "elsewhere.json", p);
         }},
        {"a file over the size cap",
         [](const std::string& p) {
             // Two mebibytes of spaces (2 << 20 = 2097152) inside otherwise valid JSON, so only
             // the size can be the reason for refusing it.
             mh::WriteText(p, "{\"level\": 1" + std::string(2 << 20, ' ') + "}");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        eng::log::ClearCaptured();
        // Clears whatever the previous case made. For a link this removes the link and not its
        // target, so elsewhere.json stays in the folder.
        fs::remove_all(file);
        c.make(file);
        // symlink_status looks at the link itself; status would follow it and report the target's
        // type.
        const auto before = fs::symlink_status(file).type();
        {
            PrefsStore s(file);  // returns at once, even for a FIFO no one writes to
            EXPECT_TRUE(s.memoryOnly());
            EXPECT_TRUE(s.movedAsidePath().empty());
            EXPECT_EQ(Warnings(), 1);
            // Success here means that the value was accepted in memory; the write count below
            // stays at 0.
            EXPECT_TRUE(s.SetInt("level", 4));
            EXPECT_EQ(s.GetInt("level"), 4);
            EXPECT_EQ(s.writeCount(), 0);
        }
        EXPECT_EQ(fs::symlink_status(file).type(), before) << "the file was touched";
        // Looks for the marker in each name instead of comparing the full list, since
        // elsewhere.json may also be in the folder.
        for (const std::string& name : FilesIn())
            EXPECT_EQ(name.find(".bad-"), std::string::npos) << name;
    }
}

TEST_F(PrefsStoreTest, ASecondStoreOnTheSameFileReadsItButKeepsItsChangesInMemory) {
    PrefsStore first(file);
    ASSERT_TRUE(first.SetInt("level", 3));
    {
        PrefsStore second(file);
        EXPECT_TRUE(second.memoryOnly());
        EXPECT_NE(second.memoryOnlyReason().find("Another copy of the game"), std::string::npos);
        EXPECT_EQ(second.GetInt("level"), 3);  // the player's progress is shown
        // Differs from the 3 on disk, so the check of the file at the end would show it if this
        // change leaked out.
        EXPECT_TRUE(second.SetInt("level", 1));
        EXPECT_EQ(second.writeCount(), 0);
    }
    EXPECT_FALSE(PrefsStore(dir / "other.json").memoryOnly());  // locks are per file
    ASSERT_TRUE(first.SetInt("coins", 5));
    // The first store's next save writes its own values: level is still 3, not the second store's
    // 1.
    EXPECT_EQ(nlohmann::json::parse(mh::ReadText(file)),
              nlohmann::json({{"level", 3}, {"coins", 5}}));
}

TEST_F(PrefsStoreTest, SeveralValuesGoToTheDiskInOneWrite) {
    PrefsStore s(file);
    ASSERT_TRUE(s.SetInts({{"level", 5}, {"failedLevel", -1}, {"coins", 120}}));
    EXPECT_EQ(s.writeCount(), 1);
    EXPECT_EQ(nlohmann::json::parse(mh::ReadText(file)),
              nlohmann::json({{"level", 5}, {"failedLevel", -1}, {"coins", 120}}));
    // One bad key refuses the whole change.
    EXPECT_FALSE(s.SetInts({{"level", 6}, {std::string("bad\xff", 4), 1}}));
    EXPECT_EQ(s.GetInt("level"), 5);
}

TEST_F(PrefsStoreTest, ReplacingEverythingIsOneWriteFromTheOldValuesToTheNew) {
    PrefsStore s(file);
    ASSERT_TRUE(s.SetInts({{"level", 5}, {"coins", 120}, {"muted", 1}}));
    const int64_t writes = s.writeCount();
    // The new map differs from the old in three ways: level changes, failedLevel is added and
    // muted, being absent, is removed. All of it must go out in a single write.
    ASSERT_TRUE(s.ReplaceAll({{"level", 2}, {"failedLevel", -1}, {"coins", 120}}));
    EXPECT_EQ(s.writeCount(), writes + 1);
    EXPECT_EQ(nlohmann::json::parse(mh::ReadText(file)),
              nlohmann::json({{"level", 2}, {"failedLevel", -1}, {"coins", 120}}));
    ASSERT_TRUE(s.ReplaceAll(s.values()));  // nothing changes: nothing is written
    EXPECT_EQ(s.writeCount(), writes + 1);
    EXPECT_FALSE(s.ReplaceAll({{"level", 3}, {std::string("bad\xff", 4), 1}}));
    EXPECT_EQ(s.GetInt("level"), 2);  // a key that cannot be written refuses the whole change
}

TEST_F(PrefsStoreTest, KeysTheGameDoesNotKnowValuesOutOfRangeAndRepeatsAreLoggedWithWhatWasDone) {
    // Each entry is a key with its lowest and highest allowed value. For muted that is 0 to 1, so
    // a stored 7 is clamped to 1.
    const std::vector<eng::PrefsKey> keys{{"level", 0, INT_MAX},
                                          {"failedLevel", -1, INT_MAX},
                                          {"coins", 0, INT_MAX},
                                          {"muted", 0, 1}};
    struct Case {
        const char* name;
        const char* file;
        std::map<std::string, int32_t> values;  ///< what the store holds after opening
        std::vector<std::string> said;          ///< warnings, each containing this
    } cases[] = {
        {"coins below zero",
         R"({"coins": -2147483648, "level": 3})",
         {{"coins", 0}, {"level", 3}},
         {"holds 'coins' = -2147483648, below 0; clamped to 0."}},
        {"a switch above one",
         R"({"muted": 7})",
         {{"muted", 1}},
         {"holds 'muted' = 7, above 1; clamped to 1."}},
        {"a failed level below none",
         R"({"failedLevel": -5})",
         {{"failedLevel", -1}},
         {"'failedLevel' = -5, below -1; clamped to -1."}},
        {"a key given twice",
         R"({"coins": 350, "level": 2, "coins": 10})",
         {{"coins", 10}, {"level", 2}},
         {"holds 'coins' 2 times; the last one holds (10)."}},
        {"a bit flipped in a key name",
         R"({"coiks": 350, "level": 2})",
         {{"coiks", 350}, {"level", 2}},
         {"holds an unknown key 'coiks' = 350 (did you mean 'coins'?); kept in the file, not "
          "used."}},
        {"an unknown key",
         R"({"volume": 3})",
         {{"volume", 3}},
         {"holds an unknown key 'volume' = 3; kept"}},
        {"a sound save",
         R"({"coins": 350, "level": 2, "failedLevel": -1})",
         {{"coins", 350}, {"level", 2}, {"failedLevel", -1}},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        eng::log::ClearCaptured();
        mh::WriteText(file, c.file);
        // Only a store given a key list reports unknown keys and clamps values. The store from the
        // previous round is gone by now, so its lock is free again.
        PrefsStore s(file, keys);
        // Unknown keys stay in the map under the name they have in the file: 'coiks' keeps its 350
        // and is not renamed to 'coins'.
        EXPECT_EQ(s.values(), c.values);
        // Together with the loop below this pins the warnings exactly: every expected one appears
        // once, and there is no other. The sound save must give none.
        EXPECT_EQ(Warnings(), static_cast<int>(c.said.size()));
        for (const std::string& line : c.said) {
            auto level = eng::log::Level::Warning;
            EXPECT_EQ(eng::log::CountContaining(line, &level), 1) << line;
        }
        EXPECT_TRUE(s.movedAsidePath().empty());  // nothing here is damage to keep aside
    }
}

TEST_F(PrefsStoreTest, ALockThatCannotBeALockIsWarnedAboutAndTheStoreKeepsToMemory) {
    // The same name that FilesIn leaves out: the preference file's path with ".lock" added.
    const std::string lock = file + ".lock";
    struct Case {
        const char* name;
        std::function<void()> make;
        // The words that follow the quoted lock path in the reason, as in "Preference lock '...'
        // is a folder".
        const char* what;
    } cases[] = {
        {"a folder", [&] { fs::create_directory(lock); }, "is a folder"},
        {"a link to a file",
         [&] {
             // The target is an ordinary file that could serve as a lock; being reached through a
             // link is enough to refuse it.
             mh::WriteText(dir / "elsewhere", "");
             fs::create_symlink(dir / "elsewhere", lock);
         },
         "is a symbolic link"},
        {"a dangling link", [&] { fs::create_symlink(dir / "nowhere", lock); },
         "is a symbolic link"},
        {"a FIFO", [&] { ASSERT_EQ(mkfifo(lock.c_str(), 0644), 0); }, "is a FIFO"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        eng::log::ClearCaptured();
        fs::remove_all(file);
        // Removes a folder, a FIFO or a link alike, even a dangling one, so that the next case can
        // create its own.
        fs::remove_all(lock);
        mh::WriteText(file, R"({"level": 4})");
        c.make();
        PrefsStore s(file);
        EXPECT_TRUE(s.memoryOnly());
        EXPECT_NE(s.memoryOnlyReason().find("Preference lock '" + lock + "' " + c.what),
                  std::string::npos)
            << s.memoryOnlyReason();
        auto level = eng::log::Level::Warning;
        // Warnings() would miss this message, because it looks for "Preference file".
        EXPECT_EQ(eng::log::CountContaining("Preference lock", &level), 1);
        EXPECT_EQ(s.GetInt("level"), 4);  // the progress is read
        EXPECT_TRUE(s.SetInt("level", 5));
        EXPECT_EQ(s.writeCount(), 0);  // and never written
        // Compares the raw text, so even a rewrite with equal values but other spacing would fail.
        EXPECT_EQ(mh::ReadText(file), R"({"level": 4})");
    }
}

TEST_F(PrefsStoreTest, TemporaryFilesLeftByAKilledWriterAreRemovedOnOpening) {
    // A cut-off write with a different level, 2, so the check below also shows that the value came
    // from the real file.
    mh::WriteText(dir / "prefs.json.tmp-123-abc", "{\"level\": 2");
    mh::WriteText(file, R"({"level": 1})");
    PrefsStore s(file);
    EXPECT_EQ(s.GetInt("level"), 1);
    EXPECT_EQ(FilesIn(), std::vector<std::string>{"prefs.json"});
}

TEST_F(PrefsStoreTest, TwoDamagedFilesInOneSecondKeepBoth) {
    mh::WriteText(file, "first");
    // The temporary store is destroyed at the end of this statement, which releases the lock
    // before the next file is opened.
    std::string firstAside = PrefsStore(file).movedAsidePath();
    mh::WriteText(file, "second");
    std::string secondAside = PrefsStore(file).movedAsidePath();
    // Both opens normally fall within the same second, so a name built from the time in seconds
    // alone would be the same twice and only one file could survive. This is an ASSERT because the
    // reads below mean nothing if the paths are equal.
    ASSERT_NE(firstAside, secondAside);
    EXPECT_EQ(mh::ReadText(firstAside), "first");
    EXPECT_EQ(mh::ReadText(secondAside), "second");
}

TEST_F(PrefsStoreTest, AFailedWriteIsReportedAndTheValueKeptInMemory) {
    // A regular file stands where a folder is needed, so the save fails whatever rights the test
    // runs with; a read-only folder would not stop root.
    mh::WriteText(dir / "blocker", "a file, not a folder");
    PrefsStore s(dir / "blocker/prefs.json");
    // False means the disk was not reached, yet the value is kept. A refused key also returns
    // false, but there nothing is stored.
    EXPECT_FALSE(s.SetInt("coins", 10));
    EXPECT_EQ(s.GetInt("coins"), 10);
    auto level = eng::log::Level::Error;
    EXPECT_EQ(eng::log::CountContaining("Could not save preferences", &level), 1);
}

TEST_F(PrefsStoreTest, KeysThatCannotBeWrittenAreRefusedAndLaterSavesGoOn) {
    PrefsStore s(file);
    EXPECT_FALSE(s.SetInt(std::string("bad\xff", 4), 1));
    EXPECT_FALSE(s.HasKey(std::string("bad\xff", 4)));
    EXPECT_TRUE(s.SetInt("caf\xc3\xa9", 2));  // valid UTF-8 is fine
    // Read through a second store while the first is open: the refused key did not stop this later
    // save from reaching the disk.
    EXPECT_EQ(PrefsStore(file).GetInt("caf\xc3\xa9"), 2);
}

TEST_F(PrefsStoreTest, InMemoryStoreTouchesNoFile) {
    PrefsStore s("");
    EXPECT_TRUE(s.SetInt("level", 3));
    EXPECT_EQ(s.GetInt("level"), 3);
    EXPECT_EQ(s.writeCount(), 0);
}

TEST(PrefsDefaultPath, FollowsXdgDataHomeThenHome) {
    // Copied into strings, since the pointer from getenv may become invalid once setenv changes
    // the variable. The environment belongs to the whole process, so the old values are put back
    // at the end for later tests.
    std::string oldXdg = getenv("XDG_DATA_HOME") ? getenv("XDG_DATA_HOME") : "";
    std::string oldHome = getenv("HOME") ? getenv("HOME") : "";
    setenv("XDG_DATA_HOME", "/data/x", 1);
    EXPECT_EQ(PrefsStore::DefaultPath(), "/data/x/magnethop/prefs.json");
    setenv("XDG_DATA_HOME", "", 1);
    setenv("HOME", "/home/p", 1);
    EXPECT_EQ(PrefsStore::DefaultPath(), "/home/p/.local/share/magnethop/prefs.json");
    if (oldXdg.empty())
        unsetenv("XDG_DATA_HOME");
    else
        setenv("XDG_DATA_HOME", oldXdg.c_str(), 1);
    setenv("HOME", oldHome.c_str(), 1);
}

}  // namespace

namespace {

// Background writing: every change reaches the disk by Flush, or when the store goes, in the
// same text a store writing at once makes; a failed write is logged on the game's thread.
using PrefsBackgroundTest = PrefsStoreTest;

TEST_F(PrefsBackgroundTest, ChangesReachTheDiskByFlushOrWhenTheStoreGoes) {
    // The first pass asks for the write with Flush; the second relies on the destructor alone.
    for (bool flush : {true, false}) {
        SCOPED_TRACE(flush ? "flush" : "destroyed");
        fs::remove(file);
        // Receives the same changes from a store that writes at once, so its text is the
        // reference. It needs its own file because locks are per file.
        const std::string same = dir / "same.json";
        fs::remove(same);
        {
            PrefsStore s(file);
            PrefsStore at(same);
            s.WriteInBackground();
            EXPECT_TRUE(s.writesInBackground());
            // The last round leaves level at 49, the value the reopened store must show.
            for (int i = 0; i < 50; ++i) {
                EXPECT_TRUE(s.SetInts({{"level", i}, {"coins", 3 * i}}));
                at.SetInts({{"level", i}, {"coins", 3 * i}});
            }
            EXPECT_TRUE(s.DeleteKey("coins"));
            at.DeleteKey("coins");
            // The quote and the line break must be escaped in JSON, so this checks that both ways
            // of writing escape alike.
            EXPECT_TRUE(s.SetInt("say \"hi\"\n", -7));
            at.SetInt("say \"hi\"\n", -7);
            if (flush) {
                EXPECT_TRUE(s.Flush());
                EXPECT_EQ(mh::ReadText(file), mh::ReadText(same));
                // Changes made while a write was under way share the next one.
                EXPECT_GE(s.writeCount(), 1);
                // The upper bound is one write per change: 50 SetInts, one DeleteKey and one
                // SetInt make 52.
                EXPECT_LE(s.writeCount(), 52);
            }
        }
        // Opened after the inner scope, so in the second pass the destructor must have finished
        // the pending write by now.
        PrefsStore back(file);
        EXPECT_EQ(back.GetInt("level", -1), 49);
        EXPECT_FALSE(back.HasKey("coins"));
        EXPECT_EQ(back.GetInt("say \"hi\"\n"), -7);
        EXPECT_EQ(mh::ReadText(file), mh::ReadText(same));
    }
}

TEST_F(PrefsBackgroundTest, AFailedWriteIsLoggedOnTheGamesThreadAndFlushSaysSo) {
    mh::WriteText(dir / "blocker", "a file, not a folder");
    PrefsStore s(dir / "blocker/prefs.json");
    s.WriteInBackground();
    EXPECT_TRUE(s.SetInt("coins", 10));  // queued; the write fails later
    // Flush waits for the queued write and returns its failure, which SetInt could not know when
    // it returned true.
    EXPECT_FALSE(s.Flush());
    EXPECT_EQ(s.GetInt("coins"), 10);
    auto level = eng::log::Level::Error;
    // The error is already in the log before ReportBackgroundErrors is called, so that call must
    // not add a second one.
    EXPECT_EQ(eng::log::CountContaining("Could not save preferences", &level), 1);
    s.ReportBackgroundErrors();  // reported once
    EXPECT_EQ(eng::log::CountContaining("Could not save preferences", &level), 1);
}

TEST_F(PrefsBackgroundTest, ASaveAllocatesNothingOnTheGamesThreadOnceWarm) {
    PrefsStore s(file);
    s.WriteInBackground();
    // Two rounds of saving warm the store up. They use the same keys and the same number of digits
    // as the measured saves (1000000, 2000000, 3000000), so the text does not grow later.
    s.SetInts({{"level", 1}, {"failedLevel", -1}, {"coins", 1000000}});
    s.Flush();
    s.SetInts({{"level", 2}, {"failedLevel", -1}, {"coins", 2000000}});
    s.Flush();
    mh::AllocCounter count;
    s.SetInts({{"level", 3}, {"failedLevel", -1}, {"coins", 3000000}});
    s.SetInt("coins", 3000001);
    // Read before Flush, so only the two saves are measured and not the wait for the disk.
    EXPECT_EQ(count.allocations(), 0u);
    EXPECT_TRUE(s.Flush());
    // The later of the two measured saves must win: 3000001, not 3000000.
    EXPECT_NE(mh::ReadText(file).find("\"coins\": 3000001"), std::string::npos);
}

TEST(PrefsKeys, OnlyStrictUtf8IsStored) {
    // This test has no fixture, so it switches the log's echo off here and on again at the end.
    eng::log::SetEcho(false);
    // The refused keys are well formed at first glance: \xed\xa0\x80 would decode to U+D800 and
    // \xf4\x90\x80\x80 to U+110000, one past the last code point. \xe2 announces three bytes, but
    // only two are given.
    struct Case {
        const char* key;
        bool stored;
    } cases[] = {{"level", true},
                 {"caf\xc3\xa9", true},
                 {"\xf0\x9f\x98\x80", true},      // U+1F600
                 {"bad\xff", false},
                 {"\xc0\xaf", false},             // an overlong '/'
                 {"\xed\xa0\x80", false},         // a surrogate
                 {"\xf4\x90\x80\x80", false},     // past U+10FFFF
                 {"\xe2\x82", false}};            // cut short
    PrefsStore s("");
    for (const Case& c : cases) {
        // A refused key must return false and also leave no entry behind, so both are checked.
        EXPECT_EQ(s.SetInt(c.key, 1), c.stored) << c.key;
        EXPECT_EQ(s.HasKey(c.key), c.stored) << c.key;
    }
    eng::log::SetEcho(true);
}

}  // namespace
