// Crash safety: a child process saving in a loop is killed with SIGKILL at random moments;
// after every kill the file must parse and hold values the child really wrote. Once with the
// store writing at once, once with its writer thread (the game's way), each save flushed.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <random>
#include <thread>

#include "support/TempDir.h"
#include "core/Log.h"
#include "platform/PrefsStore.h"

namespace fs = std::filesystem;

namespace {

// The child's loop: "n" counts up, "twice" follows it one save behind, and "k<n%4>" keys come
// and go, so a file that mixed two saves, or lost one, breaks an invariant. After each completed
// save it writes a byte to `ready`.
[[noreturn]] void SaveForever(const std::string& file, int ready, bool background) {
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    eng::log::SetEcho(false);
    eng::PrefsStore s(file);
    if (!s.movedAsidePath().empty()) _exit(3);  // the file left by the last kill was damaged
    if (background) s.WriteInBackground();
    auto saved = [&](bool ok) {
        if (!ok || !s.Flush()) _exit(4);
        char c = 1;
        if (::write(ready, &c, 1) != 1) _exit(6);
    };
    // Steps the last kill left done are skipped, so every file written is a prefix of one long
    // sequence of saves and every completed save is progress.
    int32_t n = s.GetInt("n", 0);
    bool resume = n > 0;
    for (int i = 0; i < 1000000; ++i) {
        if (!resume) {
            ++n;
            saved(s.SetInt("n", n));
        }
        const std::string set = "k" + std::to_string(n % 4);
        const std::string gone = "k" + std::to_string((n + 2) % 4);
        if (!resume || s.GetInt("twice", -1) != 2 * n) saved(s.SetInt("twice", 2 * n));
        if (!resume || s.GetInt(set, -1) != n) saved(s.SetInt(set, n));
        if (s.HasKey(gone)) saved(s.DeleteKey(gone));
        resume = false;
    }
    _exit(5);
}

// Checks the file left by a kill; returns its "n" (0 when nothing was saved yet).
int32_t CheckFile(const std::string& file, int32_t previousN) {
    if (!fs::exists(file)) {
        EXPECT_EQ(previousN, 0) << "the file disappeared after a save had completed";
        return 0;
    }
    auto doc = nlohmann::json::parse(mh::ReadText(file), nullptr, false);
    EXPECT_FALSE(doc.is_discarded()) << "torn file: " << mh::ReadText(file);
    if (doc.is_discarded() || !doc.is_object()) return previousN;
    for (auto& [key, value] : doc.items())
        EXPECT_TRUE(value.is_number_integer()) << key << " = " << value.dump();

    int32_t n = doc.value("n", 0);
    EXPECT_GE(n, previousN) << "a completed save was lost";
    if (doc.contains("twice")) {
        int32_t twice = doc["twice"];
        EXPECT_TRUE(twice == 2 * n || twice == 2 * (n - 1)) << "n " << n << " twice " << twice;
    }
    // Besides n and twice the child keeps the k keys of the last two counts (three mid-save).
    for (auto& [key, value] : doc.items()) {
        if (key == "n" || key == "twice") continue;
        EXPECT_EQ(key.size(), 2u) << key;
        if (key.size() != 2) continue;
        int slot = key[1] - '0';
        int32_t v = value;
        EXPECT_EQ(v % 4, slot);
        EXPECT_LE(v, n);
        EXPECT_GE(v, n - 2);
    }
    return n;
}

class PrefsCrashTest : public ::testing::TestWithParam<bool> {};

TEST_P(PrefsCrashTest, KilledAtRandomMomentsTheFileIsAlwaysWhole) {
    const bool background = GetParam();
    mh::TempDir dir;
    const std::string file = dir / "prefs.json";

    // Kill delays span a few saves, so the kills land at every step of a save.
    auto t0 = std::chrono::steady_clock::now();
    {
        eng::PrefsStore probe(dir / "probe.json");
        for (int i = 0; i < 20; ++i) probe.SetInt("x", i);
    }
    auto perSave = (std::chrono::steady_clock::now() - t0) / 20;
    fs::remove(dir / "probe.json");
    int64_t spanUs = std::clamp<int64_t>(
        std::chrono::duration_cast<std::chrono::microseconds>(perSave * 12).count(), 500, 20000);

    std::mt19937 rng(20261223);
    std::uniform_int_distribution<int64_t> delay(0, spanUs);
    const int kKills = 220;
    int32_t n = 0;
    for (int k = 0; k < kKills; ++k) {
        int pipeFds[2];
        ASSERT_EQ(pipe(pipeFds), 0);
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            close(pipeFds[0]);
            SaveForever(file, pipeFds[1], background);
        }
        close(pipeFds[1]);
        // Most kills come after the child's first save of this life (so it makes progress
        // however slow the disk); every eighth may land while it is still starting.
        if (k % 8 != 0) {
            char c;
            ASSERT_EQ(read(pipeFds[0], &c, 1), 1) << "the child ended before saving";
        }
        std::this_thread::sleep_for(std::chrono::microseconds(delay(rng)));
        ASSERT_EQ(kill(pid, SIGKILL), 0);
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
            << "the child ended by itself with status " << WEXITSTATUS(status) << " at kill " << k;
        close(pipeFds[0]);
        n = CheckFile(file, n);
        if (::testing::Test::HasFailure()) FAIL() << "after kill " << k;
    }
    for (const auto& e : fs::directory_iterator(dir.path()))
        EXPECT_EQ(e.path().filename().string().find(".bad-"), std::string::npos);
    // The kills must have interrupted real work, not idle children.
    EXPECT_GT(n, kKills / 4);  // a count needs up to four saves
    RecordProperty("saves", n);
}

INSTANTIATE_TEST_SUITE_P(Writes, PrefsCrashTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "InTheBackground" : "AtOnce"; });

}  // namespace
