// The analytics and social stand-ins: start-up order, the recorded event lines, refusals.
#include "sdk/AnalyticsSdk.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <regex>

#include "core/Scene.h"
#include "core/TestWorld.h"
#include "sdk/SdkServices.h"
#include "sdk/SocialSdk.h"
#include "support/TempDir.h"

using namespace eng;
using namespace eng::sdk;
namespace fs = std::filesystem;

namespace {

// Each line must parse on its own: json::parse throws on a blank or half-written one, so a normal
// return also shows that the record holds whole lines. A file that cannot be opened gives an empty
// vector.
std::vector<nlohmann::json> ReadLines(const std::string& path) {
    std::vector<nlohmann::json> out;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) out.push_back(nlohmann::json::parse(line));
    return out;
}

// Each test gets its own world and scratch folder. SetUp installs no services, so a test can pick
// the record's path, or go without an installation.
class AnalyticsSdkTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // mkdtemp replaces the six X's in place and makes the folder, so it needs a writable
        // buffer, and the final name is read back from the same string.
        std::string tmpl = (fs::temp_directory_path() / "mh_sdk_XXXXXX").string();
        ASSERT_TRUE(mkdtemp(tmpl.data()));
        dir = tmpl;
        // SetUp makes neither of these two subfolders, so a test that reads lines back without
        // creating them also shows that the log makes its own parent folders.
        file = dir + "/state/magnethop/analytics.jsonl";
        log::SetEcho(false);
    }
    void TearDown() override {
        log::SetEcho(true);
        fs::remove_all(dir);
    }
    // Call this before anything else uses the services: once events have been recorded without an
    // installation, Install throws std::logic_error.
    SdkServices& InstallHere() { return Install(w.engine(), {file, "1.2.3"}); }
    int Warnings(const char* text) {
        auto level = log::Level::Warning;
        return log::CountContaining(text, &level);
    }

    TestWorld w;
    std::string dir, file;
};

TEST_F(AnalyticsSdkTest, EventsAreRecordedAsJsonLinesAndKeptInMemory) {
    SdkServices& s = InstallHere();
    AnalyticsSdk& sdk = AnalyticsSdk::CreateOnNewObject();
    // Kept as a Ref because it is tested again after the scene load, to tell whether the object is
    // still alive.
    Ref<GameObject> holder = &sdk.gameObject();
    EXPECT_EQ(holder->name(), "AnalyticsSdk");
    EXPECT_EQ(holder->transform().parent(), nullptr);

    // Analytics comes before social here, and initOrder is checked against that sequence below.
    AnalyticsSdk::Initialize();
    SocialSdk::Initialize();
    AnalyticsSdk::AddProgressionEvent(ProgressionStatus::Start, AppVersion(), "00000");
    AnalyticsSdk::AddProgressionEvent(ProgressionStatus::Complete, AppVersion(), "00000");
    AnalyticsSdk::AddProgressionEvent(ProgressionStatus::Fail, "world", "00123", "boss");

    // The SDK object survives scene loads, and keeps recording after one.
    scenes::Register("Next", [] {});
    // The registered scene builds nothing, so a holder that is still alive afterwards is the
    // object made above and not a new one.
    w.Load("Next");
    ASSERT_TRUE(holder);
    AnalyticsSdk::AddProgressionEvent(ProgressionStatus::Start, AppVersion(), "00001");

    EXPECT_EQ(s.initOrder, (std::vector<std::string>{"analytics", "social"}));
    const auto& events = s.analytics().events();
    auto lines = ReadLines(file);
    // Five is the init event, three progression events before the load and one after it; starting
    // the social SDK adds none. Both size checks are fatal because the loop below indexes the two
    // lists up to 4.
    ASSERT_EQ(events.size(), 5u);
    ASSERT_EQ(lines.size(), 5u);

    using J = nlohmann::json;
    // Objects compare equal when their keys match exactly, so progression03 has to be absent, not
    // null or empty, where the call did not give it. The time stamp varies from run to run and is
    // checked separately.
    const J expected[] = {
        {{"event", "init"}, {"appVersion", "1.2.3"}},
        {{"event", "progression"},
         {"status", "start"},
         {"progression01", "1.2.3"},
         {"progression02", "00000"},
         {"appVersion", "1.2.3"}},
        {{"event", "progression"},
         {"status", "complete"},
         {"progression01", "1.2.3"},
         {"progression02", "00000"},
         {"appVersion", "1.2.3"}},
        {{"event", "progression"},
         {"status", "fail"},
         {"progression01", "world"},
         {"progression02", "00123"},
         {"progression03", "boss"},
         {"appVersion", "1.2.3"}},
        {{"event", "progression"},
         {"status", "start"},
         {"progression01", "1.2.3"},
         {"progression02", "00001"},
         {"appVersion", "1.2.3"}},
    };
    // UTC with exactly three decimals. With a fixed width and the largest unit first, comparing
    // two stamps as text also orders them by time, which the last check of this test relies on.
    const std::regex stamp(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z)");
    for (size_t i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        // A copy, so that erasing the stamp leaves lines[i] whole for the comparison with the
        // event kept in memory.
        J line = lines[i];
        ASSERT_TRUE(line.contains("ts"));
        std::string ts = line["ts"];
        EXPECT_TRUE(std::regex_match(ts, stamp)) << ts;
        EXPECT_EQ(ts, events[i].timestamp);
        line.erase("ts");
        EXPECT_EQ(line, expected[i]);
        EXPECT_EQ(J::parse(events[i].line), lines[i]);
    }
    EXPECT_EQ(events[3].status, ProgressionStatus::Fail);
    EXPECT_EQ(events[3].progression03, "boss");
    EXPECT_LE(events[0].timestamp, events[4].timestamp);
}

TEST_F(AnalyticsSdkTest, AppendsToAnEarlierRecord) {
    fs::create_directories(fs::path(file).parent_path());
    // The temporary stream closes at the end of the statement, so the line is on disk before the
    // log opens the file. Its newline keeps the appended event on a line of its own.
    std::ofstream(file) << R"({"ts":"x","event":"init","appVersion":"0.9"})"
                        << "\n";
    InstallHere();
    AnalyticsSdk::CreateOnNewObject();
    AnalyticsSdk::Initialize();
    auto lines = ReadLines(file);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0]["appVersion"], "0.9");
    EXPECT_EQ(lines[1]["appVersion"], "1.2.3");
}

// Three events are refused: one before initialisation, one with an empty progression01 and one
// with a progression03 but no progression02. droppedEvents therefore ends at 3; the refused
// Initialize calls do not count towards it.
TEST_F(AnalyticsSdkTest, RefusedCallsWarnAndRecordNothing) {
    SdkServices& s = InstallHere();
    AnalyticsSdk::AddProgressionEvent(ProgressionStatus::Start, "1.2.3", "00000");
    EXPECT_EQ(Warnings("dropped: the SDK is not initialised"), 1);

    // A failed start must leave the SDK able to start later: the same call succeeds below once a
    // component exists.
    AnalyticsSdk::Initialize();  // no component yet
    EXPECT_FALSE(AnalyticsSdk::IsInitialized());
    EXPECT_EQ(Warnings("without an AnalyticsSdk component"), 1);

    AnalyticsSdk::CreateOnNewObject();
    AnalyticsSdk::Initialize();
    // The repeat gives a warning but no second init event, which is why one event is expected in
    // memory and one line in the file.
    AnalyticsSdk::Initialize();
    EXPECT_TRUE(AnalyticsSdk::IsInitialized());
    EXPECT_EQ(Warnings("Analytics: already initialised."), 1);

    AnalyticsSdk::AddProgressionEvent(ProgressionStatus::Start, "");
    AnalyticsSdk::AddProgressionEvent(ProgressionStatus::Start, "a", "", "c");
    EXPECT_EQ(Warnings("progression01 is empty"), 1);
    EXPECT_EQ(Warnings("progression03 is given without progression02"), 1);
    EXPECT_EQ(s.droppedEvents, 3);
    EXPECT_EQ(s.analytics().events().size(), 1u);  // only the init event
    EXPECT_EQ(ReadLines(file).size(), 1u);

    bool called = false;
    // No frame is stepped before the flag is checked, so the callback has to run inside the call.
    // It captures a local by reference and must not outlive the test.
    SocialSdk::Initialize([&](bool ok) { called = ok; });
    SocialSdk::Initialize();
    EXPECT_TRUE(called);
    EXPECT_TRUE(SocialSdk::IsInitialized());
    EXPECT_EQ(Warnings("Social: already initialised."), 1);
}

TEST_F(AnalyticsSdkTest, AnUnwritableRecordWarnsOnceAndKeepsEventsInMemory) {
    // A regular file in the place of the parent folder makes opening the record fail whatever
    // permissions the test runs with.
    std::ofstream(dir + "/blocker") << "a file where a folder should be";
    SdkServices& s = Install(w.engine(), {dir + "/blocker/analytics.jsonl", "1"});
    AnalyticsSdk::CreateOnNewObject();
    AnalyticsSdk::Initialize();
    AnalyticsSdk::AddProgressionEvent(ProgressionStatus::Start, "1", "00000");
    EXPECT_EQ(s.analytics().events().size(), 2u);
    // Two events were recorded but one warning is expected, so the second append must not repeat
    // it.
    EXPECT_EQ(Warnings("Analytics: cannot open"), 1);
}

TEST_F(AnalyticsSdkTest, WithoutInstallationEventsStayInMemory) {
    AnalyticsSdk::CreateOnNewObject();
    AnalyticsSdk::Initialize();
    AnalyticsSdk::AddProgressionEvent(ProgressionStatus::Start, "v", "00000");
    EXPECT_EQ(AppVersion(), MH_BUILD_VERSION);
    EXPECT_FALSE(AppVersion().empty());
    EXPECT_EQ(Services().analytics().events().size(), 2u);
    EXPECT_TRUE(Services().analytics().path().empty());
    // The services are already in use by now, and installing over them is refused.
    EXPECT_THROW(InstallHere(), std::logic_error);
}

TEST(AnalyticsLogPath, FollowsXdgStateHomeThenHome) {
    // The values are copied into strings because setenv and unsetenv may invalidate the pointers
    // getenv returned. An unset variable is held as an empty string.
    std::string oldState = getenv("XDG_STATE_HOME") ? getenv("XDG_STATE_HOME") : "";
    std::string oldHome = getenv("HOME") ? getenv("HOME") : "";
    setenv("XDG_STATE_HOME", "/state/x", 1);
    EXPECT_EQ(AnalyticsLog::DefaultPath(), "/state/x/magnethop/analytics.jsonl");
    unsetenv("XDG_STATE_HOME");
    setenv("HOME", "/home/p", 1);
    EXPECT_EQ(AnalyticsLog::DefaultPath(), "/home/p/.local/state/magnethop/analytics.jsonl");
    // The checks above are non-fatal, so these restoring lines run even when one fails. With
    // nothing to put back, the variable stays unset.
    if (!oldState.empty()) setenv("XDG_STATE_HOME", oldState.c_str(), 1);
    setenv("HOME", oldHome.c_str(), 1);
}

}  // namespace

// The record's own path is a link to another file. Appending must leave that file's text as it
// was, while both events still reach memory.
TEST(AnalyticsLogFile, ALinkAtTheRecordIsNotFollowed) {
    mh::TempDir scratch("mh_sdk");
    const std::string dir = scratch.path();
    std::ofstream(dir + "/victim") << "keep\n";
    fs::create_symlink(dir + "/victim", dir + "/analytics.jsonl");
    log::SetEcho(false);
    AnalyticsLog record(dir + "/analytics.jsonl");
    AnalyticsEvent e;
    e.kind = "init";
    record.Append(e);
    record.Append(e);
    log::SetEcho(true);
    std::ifstream in(dir + "/victim");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, "keep\n");
    EXPECT_EQ(record.events().size(), 2u);  // still kept in memory
}

TEST(AnalyticsLogFile, TheRecordRotatesPastItsSizeAndMemoryKeepsTheLatestEvents) {
    mh::TempDir scratch("mh_sdk");
    const std::string dir = scratch.path(), path = dir + "/analytics.jsonl";
    AnalyticsLog record(path);
    AnalyticsEvent e;
    e.kind = "progression";
    e.progression01 = std::string(400, 'v');  // about half a kilobyte a line
    int64_t events = 0;
    while (!fs::exists(path + ".1")) {
        // Incremented before use, so the events are numbered from 1 and the counter equals the
        // number appended so far.
        e.progression02 = std::to_string(++events);
        record.Append(e);
        // Ends the loop if rotation never happens.
        ASSERT_LT(events, 100000) << "never rotated";
    }
    EXPECT_GE(fs::file_size(path + ".1"), static_cast<uintmax_t>(AnalyticsLog::kRotateBytes));
    for (int i = 0; i < 10; ++i) {
        e.progression02 = std::to_string(++events);
        record.Append(e);
    }
    // The fresh file holds what came after the rotation, whole lines only.
    EXPECT_EQ(ReadLines(path).size(), 10u);
    // Ten lines, not eleven: the event that set off the rotation went into the old file, so
    // rotation follows the write.
    EXPECT_EQ(ReadLines(path).back()["progression02"], std::to_string(events));
    EXPECT_LE(record.events().size(), AnalyticsLog::kKeptEvents);
    EXPECT_EQ(record.events().back().progression02, std::to_string(events));
    // Memory drops the oldest events, and those dropped plus those kept must add up to everything
    // appended.
    EXPECT_EQ(record.droppedFromMemory() + static_cast<int64_t>(record.events().size()), events);
}
