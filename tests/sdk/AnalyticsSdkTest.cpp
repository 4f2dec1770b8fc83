// The analytics and social stand-ins: start-up order, the recorded event lines, refusals.
#include "sdk/AnalyticsSdk.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <ctime>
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

std::vector<nlohmann::json> ReadLines(const std::string& path) {
    std::vector<nlohmann::json> out;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) out.push_back(nlohmann::json::parse(line));
    return out;
}

class AnalyticsSdkTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string tmpl = (fs::temp_directory_path() / "mh_sdk_XXXXXX").string();
        ASSERT_TRUE(mkdtemp(tmpl.data()));
        dir = tmpl;
        file = dir + "/state/magnethop/analytics.jsonl";
        log::SetEcho(false);
    }
    void TearDown() override {
        log::SetEcho(true);
        fs::remove_all(dir);
    }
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
    Ref<GameObject> holder = &sdk.gameObject();
    EXPECT_EQ(holder->name(), "AnalyticsSdk");
    EXPECT_EQ(holder->transform().parent(), nullptr);

    AnalyticsSdk::Initialize();
    SocialSdk::Initialize();
    AnalyticsSdk::AddProgressionEvent(ProgressionStatus::Start, AppVersion(), "00000");
    AnalyticsSdk::AddProgressionEvent(ProgressionStatus::Complete, AppVersion(), "00000");
    AnalyticsSdk::AddProgressionEvent(ProgressionStatus::Fail, "world", "00123", "boss");

    // The SDK object survives scene loads, and keeps recording after one.
    scenes::Register("Next", [] {});
    w.Load("Next");
    ASSERT_TRUE(holder);
    AnalyticsSdk::AddProgressionEvent(ProgressionStatus::Start, AppVersion(), "00001");

    EXPECT_EQ(s.initOrder, (std::vector<std::string>{"analytics", "social"}));
    const auto& events = s.analytics().events();
    auto lines = ReadLines(file);
    ASSERT_EQ(events.size(), 5u);
    ASSERT_EQ(lines.size(), 5u);

    using J = nlohmann::json;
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
    const std::regex stamp(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z)");
    for (size_t i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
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

TEST_F(AnalyticsSdkTest, RefusedCallsWarnAndRecordNothing) {
    SdkServices& s = InstallHere();
    AnalyticsSdk::AddProgressionEvent(ProgressionStatus::Start, "1.2.3", "00000");
    EXPECT_EQ(Warnings("dropped: the SDK is not initialised"), 1);

    AnalyticsSdk::Initialize();  // no component yet
    EXPECT_FALSE(AnalyticsSdk::IsInitialized());
    EXPECT_EQ(Warnings("without an AnalyticsSdk component"), 1);

    AnalyticsSdk::CreateOnNewObject();
    AnalyticsSdk::Initialize();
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
    SocialSdk::Initialize([&](bool ok) { called = ok; });
    SocialSdk::Initialize();
    EXPECT_TRUE(called);
    EXPECT_TRUE(SocialSdk::IsInitialized());
    EXPECT_EQ(Warnings("Social: already initialised."), 1);
}

TEST_F(AnalyticsSdkTest, AnUnwritableRecordWarnsOnceAndKeepsEventsInMemory) {
    std::ofstream(dir + "/blocker") << "a file where a folder should be";
    SdkServices& s = Install(w.engine(), {dir + "/blocker/analytics.jsonl", "1"});
    AnalyticsSdk::CreateOnNewObject();
    AnalyticsSdk::Initialize();
    AnalyticsSdk::AddProgressionEvent(ProgressionStatus::Start, "1", "00000");
    EXPECT_EQ(s.analytics().events().size(), 2u);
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
    EXPECT_THROW(InstallHere(), std::logic_error);
}

TEST(AnalyticsLogPath, FollowsXdgStateHomeThenHome) {
    std::string oldState = getenv("XDG_STATE_HOME") ? getenv("XDG_STATE_HOME") : "";
    std::string oldHome = getenv("HOME") ? getenv("HOME") : "";
    setenv("XDG_STATE_HOME", "/state/x", 1);
    EXPECT_EQ(AnalyticsLog::DefaultPath(), "/state/x/magnethop/analytics.jsonl");
    unsetenv("XDG_STATE_HOME");
    setenv("HOME", "/home/p", 1);
    EXPECT_EQ(AnalyticsLog::DefaultPath(), "/home/p/.local/state/magnethop/analytics.jsonl");
    if (!oldState.empty()) setenv("XDG_STATE_HOME", oldState.c_str(), 1);
    setenv("HOME", oldHome.c_str(), 1);
}

}  // namespace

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
        e.progression02 = std::to_string(++events);
        record.Append(e);
        ASSERT_LT(events, 100000) << "never rotated";
    }
    EXPECT_GE(fs::file_size(path + ".1"), static_cast<uintmax_t>(AnalyticsLog::kRotateBytes));
    for (int i = 0; i < 10; ++i) {
        e.progression02 = std::to_string(++events);
        record.Append(e);
    }
    // The fresh file holds what came after the rotation, whole lines only.
    EXPECT_EQ(ReadLines(path).size(), 10u);
    EXPECT_EQ(ReadLines(path).back()["progression02"], std::to_string(events));
    EXPECT_LE(record.events().size(), AnalyticsLog::kKeptEvents);
    EXPECT_EQ(record.events().back().progression02, std::to_string(events));
    EXPECT_EQ(record.droppedFromMemory() + static_cast<int64_t>(record.events().size()), events);
}

namespace {

// The C library's own rendering of a time stamp, to hold the record's against.
std::string LibraryStamp(int64_t ms) {
    std::time_t secs = static_cast<std::time_t>(ms / 1000);
    std::tm tm{};
    gmtime_r(&secs, &tm);
    char buf[40];
    size_t n = std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%S", &tm);
    std::snprintf(buf + n, sizeof buf - n, ".%03dZ", static_cast<int>(ms % 1000));
    return buf;
}

}  // namespace

TEST(AnalyticsStamp, IsTheTimeAsTheCLibraryWritesIt) {
    struct Case {
        int64_t ms;
        const char* expected;
    } cases[] = {
        {0, "1970-01-01T00:00:00.000Z"},
        {951782400000, "2000-02-29T00:00:00.000Z"},  // a leap day of a century's leap year
        {4107542399999, "2100-02-28T23:59:59.999Z"},  // a century that is no leap year
        {1798428392123, "2026-12-28T03:26:32.123Z"},
    };
    std::string out;
    for (const Case& c : cases) {
        FormatUtcMillis(c.ms, out);
        EXPECT_EQ(out, c.expected);
        EXPECT_EQ(out, LibraryStamp(c.ms));
    }
    // Every few hours and milliseconds over two centuries.
    for (int64_t ms = 7; ms < int64_t(6'300'000'000'000); ms += 3'599'999'917) {
        FormatUtcMillis(ms, out);
        ASSERT_EQ(out, LibraryStamp(ms)) << ms;
    }
}

TEST(AnalyticsLine, EscapesWhatJsonMustAndKeepsTheRestAsItIs) {
    AnalyticsLog log("");
    const std::string odd = std::string("plain \"quoted\" back\\slash\nline\ttab\x01\x1f end") +
                            "\xc3\xa9";  // a two-byte UTF-8 letter passes as it is
    const AnalyticsEvent& e = log.AppendProgression(ProgressionStatus::Start, odd, "", "", "v");
    const nlohmann::json line = nlohmann::json::parse(e.line);
    EXPECT_EQ(line["progression01"], odd);
    EXPECT_NE(e.line.find(R"("plain \"quoted\" back\\slash\nline\ttab\u0001\u001f end)"),
              std::string::npos)
        << e.line;
}

// Written by the record's thread: every line, in order, whole, once flushed or once the record
// is gone; what the thread could not write is reported on the recording thread.
TEST(AnalyticsLogFile, ARecordWrittenInTheBackgroundHasEveryLineInOrder) {
    mh::TempDir scratch("mh_sdk");
    const std::string path = scratch.path() + "/analytics.jsonl";
    std::vector<std::string> lines;
    {
        AnalyticsLog record(path);
        record.WriteInBackground();
        ASSERT_TRUE(record.writesInBackground());
        AnalyticsEvent e;
        e.kind = "progression";
        for (int i = 0; i < 300; ++i) {
            e.progression01 = std::to_string(i);
            lines.push_back(record.Append(e).line);
            if (i == 99) {
                record.Flush();
                EXPECT_EQ(ReadLines(path).size(), 100u) << "on disk once flushed";
            }
        }
    }  // the rest is written as the record goes
    const std::vector<nlohmann::json> read = ReadLines(path);
    ASSERT_EQ(read.size(), lines.size());
    for (size_t i = 0; i < lines.size(); ++i) EXPECT_EQ(read[i], nlohmann::json::parse(lines[i])) << i;

    // Memory only: nothing to write, no thread.
    AnalyticsLog memory("");
    memory.WriteInBackground();
    EXPECT_FALSE(memory.writesInBackground());
}

TEST(AnalyticsLogFile, AWriteTheBackgroundCannotMakeIsReportedOnTheGamesThread) {
    mh::TempDir scratch("mh_sdk");
    std::ofstream(scratch.path() + "/blocker") << "a file where a folder should be";
    log::SetEcho(false);
    const size_t before = log::Captured().size();
    AnalyticsLog record(scratch.path() + "/blocker/analytics.jsonl");
    record.WriteInBackground();
    AnalyticsEvent e;
    e.kind = "init";
    record.Append(e);
    record.Flush();
    record.Append(e);
    record.Flush();
    log::SetEcho(true);
    int warnings = 0;
    for (size_t i = before; i < log::Captured().size(); ++i)
        warnings += log::Captured()[i].message.find("Analytics: cannot open") != std::string::npos;
    EXPECT_EQ(warnings, 1);
    EXPECT_EQ(record.events().size(), 2u);
}
