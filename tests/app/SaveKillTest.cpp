// The save survives the real game being killed: a playing binary is killed with SIGKILL at
// random moments of a level, hundreds of times, and every save it leaves is the state before
// the finish or the state after the reward; two copies playing on one save at once never lose
// progress. MH_KILL_TRIALS sets the number of kills (default 150; the long form runs 1000).
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <random>

#include "Binary.h"
#include "game/Reward.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;

namespace {

struct Save {
    int level = 0, failedLevel = -1, coins = 0;
    bool operator==(const Save&) const = default;
};

std::string Show(const Save& s) {
    return "{level " + std::to_string(s.level) + ", failedLevel " + std::to_string(s.failedLevel) +
           ", coins " + std::to_string(s.coins) + "}";
}

/// The save on disk; a missing file is the first start. Fails the test on a torn file.
Save ReadSave(const std::string& path) {
    Save s;
    if (!fs::exists(path)) return s;
    auto doc = nlohmann::json::parse(mh::ReadText(path), nullptr, false);
    EXPECT_TRUE(doc.is_object()) << "torn save: " << mh::ReadText(path);
    if (!doc.is_object()) return s;
    s.level = doc.value("level", 0);
    s.failedLevel = doc.value("failedLevel", -1);
    s.coins = doc.value("coins", 0);
    return s;
}

/// The tap times of the shipped replay of list entry `index`, as --taps wants them.
std::string TapsOf(int index) {
    char name[64];
    std::snprintf(name, sizeof name, "/assets/levels/replays/level%02d.replay.json", index + 1);
    auto replay = nlohmann::json::parse(mh::ReadText(std::string(MH_SOURCE_DIR) + name));
    std::istringstream input(replay["input"].get<std::string>());
    std::string taps, line;
    while (std::getline(input, line)) {
        std::istringstream words(line);
        long frame;
        std::string kind;
        if (words >> frame >> kind && kind == "down") {
            if (!taps.empty()) taps += ",";
            taps += std::to_string(static_cast<double>(frame) / 60.0);
        }
    }
    return taps;
}

int KillTrials() {
    const char* n = std::getenv("MH_KILL_TRIALS");
    return n && std::atoi(n) > 0 ? std::atoi(n) : 150;
}

class SaveKillTest : public ::testing::Test {
  protected:
    mh::TempDir dir;
    std::string save = dir / "prefs.json";
    /// True while some process holds the save's lock (the test takes it for a moment if not).
    bool SaveIsHeld() const {
        const int fd = ::open((save + ".lock").c_str(), O_RDWR | O_CLOEXEC);
        if (fd < 0) return false;
        const bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
        ::close(fd);  // releases it if this test took it
        return held;
    }
    /// Polls `done` for up to ten seconds.
    template <class F>
    static bool WaitFor(F done) {
        for (int i = 0; i < 10000; ++i) {
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }
    /// One attempt at the level the save chooses, with the taps that clear it.
    std::vector<std::string> Attempt(const Save& from) const {
        return {"--headless", "--prefs", save, "--taps", TapsOf(from.level), "--frames", "3000"};
    }
};

TEST_F(SaveKillTest, EveryKillLeavesTheStateBeforeTheFinishOrAfterTheReward) {
    std::mt19937 rng(20261225);
    std::map<int, double> runSeconds;  // wall time of a whole attempt, per level
    std::map<int, int> reward;         // coins the whole attempt added, per level
    const int trials = KillTrials();
    int before = 0, after = 0;
    for (int trial = 0; trial < trials; ++trial) {
        Save from = ReadSave(save);
        if (from.level >= 10) {  // the first ten levels are cleared: from the start again
            fs::remove(save);
            from = Save{};
        }
        // Stored with the finish: the counter, the cleared failure and the plain reward.
        const Save finished{from.level + 1, -1, from.coins + game::LevelReward(from.level + 1, 0)};
        if (!runSeconds.count(from.level)) {
            // The first attempt at a level runs to its end: it shows how long one takes, what
            // it pays (a bonus step pays more, when its panel opens) and that its taps clear it.
            auto t0 = std::chrono::steady_clock::now();
            mh::Result r = mh::Run(Attempt(from), dir.path());
            runSeconds[from.level] =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
            ASSERT_EQ(r.code, 0) << r.err;
            const Save end = ReadSave(save);
            ASSERT_EQ(end.level, finished.level) << "level " << from.level << " was not cleared";
            ASSERT_EQ(end.failedLevel, -1);
            ASSERT_GE(end.coins, finished.coins);
            reward[from.level] = end.coins - from.coins;
            continue;
        }
        const Save paid{finished.level, -1, from.coins + reward[from.level]};
        // Kills spread over the whole attempt, half of them late, where the finish and the
        // reward are. The level plays in milliseconds after a start of tens, so the finish, the
        // reward and the exit are at the very end: the late kills reach a little past it.
        const double span = runSeconds[from.level] * 1.1;
        std::uniform_real_distribution<double> early(0.0, span), late(span * 0.6, span * 1.2);
        const double at = trial % 2 ? early(rng) : late(rng);
        mh::Child child(Attempt(from), dir.path());
        ASSERT_TRUE(child.started());
        std::this_thread::sleep_for(std::chrono::duration<double>(at));
        child.Kill();
        child.Wait();
        const Save left = ReadSave(save);
        if (left == from) {
            ++before;
        } else if (left == finished || left == paid) {
            ++after;
        } else {
            FAIL() << "kill " << trial << " at " << at << " s left " << Show(left)
                   << "; expected " << Show(from) << ", " << Show(finished) << " or " << Show(paid);
        }
        for (const auto& e : fs::directory_iterator(dir.path()))
            ASSERT_EQ(e.path().filename().string().find(".bad-"), std::string::npos)
                << "a damaged save was moved aside";
    }
    // Both outcomes must have happened often, or the kills missed the moments that matter.
    EXPECT_GT(before, trials / 10);
    EXPECT_GT(after, trials / 10);
    RecordProperty("killsBeforeTheFinish", before);
    RecordProperty("killsAfterTheReward", after);
}

TEST_F(SaveKillTest, ResetsBetweenAttemptsNeverLeaveAnEmptyOrPartialSave) {
    // --repeat and --replay-all put the save back between attempts: from the stored values the
    // run began with, and each replay's progress. Killed at any moment, the file must hold
    // every key it began with: never emptied, never half put back.
    const std::string replays = std::string(MH_SOURCE_DIR) + "/assets/levels/replays";
    const std::string start = R"({"coins": 777, "muted": 1, "reducedMotion": 1})";
    struct Mode {
        const char* name;
        std::vector<std::string> args;
    } modes[] = {
        {"--repeat",
         {"--headless", "--prefs", save, "--replay", replays + "/level03.replay.json", "--repeat",
          "20"}},
        {"--replay-all", {"--headless", "--prefs", save, "--replay-all", replays}},
    };
    std::mt19937 rng(20270114);
    for (const Mode& m : modes) {
        SCOPED_TRACE(m.name);
        mh::WriteText(save, start);
        auto t0 = std::chrono::steady_clock::now();
        mh::Result whole = mh::Run(m.args, dir.path());
        const double span =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        ASSERT_EQ(whole.code, 0) << whole.err;
        std::uniform_real_distribution<double> at(0.0, span);
        int partWay = 0;
        const int trials = std::max(12, KillTrials() / 12);
        for (int trial = 0; trial < trials; ++trial) {
            mh::WriteText(save, start);
            mh::Child child(m.args, dir.path());
            ASSERT_TRUE(child.started());
            std::this_thread::sleep_for(std::chrono::duration<double>(at(rng)));
            child.Kill();
            child.Wait();
            const std::string text = mh::ReadText(save);
            auto doc = nlohmann::json::parse(text, nullptr, false);
            ASSERT_TRUE(doc.is_object())
                << "kill " << trial << " left a torn save: '" << text << "'";
            for (auto it = doc.begin(); it != doc.end(); ++it)
                ASSERT_TRUE(it.value().is_number_integer()) << text;
            ASSERT_EQ(doc.value("muted", 0), 1)
                << "kill " << trial << " left a partial save: " << text;
            ASSERT_EQ(doc.value("reducedMotion", 0), 1) << "kill " << trial << ": " << text;
            ASSERT_GE(doc.value("coins", 0), 777) << "kill " << trial << ": " << text;
            partWay += doc.contains("level");
        }
        // The kills must have landed inside the run, past its first reset.
        EXPECT_GT(partWay, trials / 4);
        RecordProperty(std::string(m.name) + "Kills", trials);
    }
}

TEST_F(SaveKillTest, TwoCopiesPlayingOnOneSaveNeverLoseProgress) {
    for (int round = 0; round < 8; ++round) {
        SCOPED_TRACE(round);
        const Save from = ReadSave(save);
        if (from.level >= 10) return;
        // Both play the same level at once. An attempt is over in a few milliseconds, so the
        // first is held still once it holds the save, until the second has opened it too.
        mh::Child a(Attempt(from), dir.path());
        ASSERT_TRUE(WaitFor([&] { return SaveIsHeld(); })) << "the first copy never took the save";
        a.Signal(SIGSTOP);
        mh::Child b(Attempt(from), dir.path());
        const bool bothOpen = WaitFor([&] {
            return b.err().find("Another copy of the game is using") != std::string::npos;
        });
        a.Signal(SIGCONT);
        EXPECT_TRUE(bothOpen) << b.err();
        EXPECT_EQ(a.Wait(), 0) << a.err();
        EXPECT_EQ(b.Wait(), 0) << b.err();
        const std::string said = a.err() + b.err();
        // One of them held the save; the other said it keeps its progress in memory.
        EXPECT_NE(said.find("Another copy of the game is using the preference file"),
                  std::string::npos)
            << said;
        const Save now = ReadSave(save);
        EXPECT_EQ(now.level, from.level + 1) << Show(now);
        EXPECT_EQ(now.failedLevel, -1) << Show(now);
        EXPECT_GE(now.coins, from.coins + game::LevelReward(from.level + 1, 0)) << Show(now);
    }
    EXPECT_GE(ReadSave(save).level, 8);
}

}  // namespace
