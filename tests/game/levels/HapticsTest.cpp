// What a player feels on a phone over a whole attempt at a shipped level: a vibration for each
// launch, each catch in play and the death, none at all with vibration or motion switched off.
#include <gtest/gtest.h>

#include <vector>

#include "game/Settings.h"
#include "platform/Haptics.h"
#include "player/PlayerController.h"
#include "support/ShippedLevel.h"

using namespace eng;
using namespace testmain;

namespace {

/// Every vibration asked for during `frames` frames, by pattern, and the launches and catches
/// the player made meanwhile.
struct Felt {
    std::vector<std::vector<int>> patterns;
    int launches = 0, catches = 0;
};

// Compares state once per frame after the frame has run: a rise in the vibration count, in
// timerActive or in activeMagnet since the previous frame is one event. Counting starts from the
// current total, so vibrations from before the call are left out.
Felt Play(ShippedLevel& run, int frames) {
    Felt felt;
    // Starting as holding keeps a magnet already held in the first frame from counting as a catch.
    bool wasHolding = true, wasFlying = false;
    int64_t seen = haptics::Get().count;
    run.Frames(frames, [&](int) {
        if (haptics::Get().count != seen) {
            // lastPattern keeps only the latest vibration, so two in one frame would lose a
            // pattern; a failure here leaves the callback for that frame, not Play.
            ASSERT_EQ(haptics::Get().count, seen + 1) << "one vibration a frame at most";
            seen = haptics::Get().count;
            felt.patterns.push_back(haptics::Get().lastPattern);
        }
        auto players = FindObjectsOfType<PlayerController>();
        // With no player found the flags keep their last values; the vibration above is already
        // recorded.
        if (players.empty()) return;
        const PlayerController& pc = *players.front();
        const bool playing = run.controller()->gameState == GAME_STATE::LEVEL_PLAYING;
        if (pc.timerActive && !wasFlying) ++felt.launches;
        if (pc.activeMagnet && !wasHolding && playing) ++felt.catches;
        wasFlying = pc.timerActive;
        // Updated outside play too, so a hold gained before LEVEL_PLAYING is not taken for a catch
        // later.
        wasHolding = static_cast<bool>(pc.activeMagnet);
    });
    return felt;
}

// Matches whole patterns, so one {60, 50, 90} counts once, not three times.
int Count(const Felt& f, const std::vector<int>& pattern) {
    int n = 0;
    for (const auto& p : f.patterns) n += p == pattern;
    return n;
}

const std::vector<int> kLaunch = {12}, kCatch = {25}, kDeath = {60, 50, 90};

}  // namespace

TEST(Haptics, EveryLaunchAndCatchIsFeltAndNothingElseOnAClearedLevel) {
    ShippedLevel run(ShippedReplays().front());
    const Felt felt = Play(run, 1500);
    // 1500 frames must be enough for this replay to reach its panel.
    ASSERT_EQ(run.controller()->gameState, GAME_STATE::LEVEL_COMPLETE_PANEL);
    ASSERT_GE(felt.launches, 1);
    EXPECT_EQ(Count(felt, kLaunch), felt.launches);
    EXPECT_EQ(Count(felt, kCatch), felt.catches) << "the hold a level starts with is not felt";
    EXPECT_EQ(Count(felt, kDeath), 0);
    // Rules out any other pattern: 3 launches and 2 catches allow exactly 5 vibrations.
    EXPECT_EQ(felt.patterns.size(), static_cast<size_t>(felt.launches + felt.catches));
}

TEST(Haptics, ADeathIsFeltOnce) {
    // Without taps, no replayed launch adds a vibration to the count.
    ShippedLevel run(ShippedReplays().front(), /*withTaps=*/false);
    run.Frames(60);
    auto players = FindObjectsOfType<PlayerController>();
    ASSERT_FALSE(players.empty());
    const int64_t before = haptics::Get().count;
    players.front()->Kill();  // as the flight's time-out does
    run.controller()->OnLevelFailed();
    // Covers both calls together: Kill and OnLevelFailed may add only one.
    EXPECT_EQ(haptics::Get().count, before + 1);
    EXPECT_EQ(haptics::Get().lastPattern, kDeath);
    const Felt felt = Play(run, 90);
    EXPECT_TRUE(felt.patterns.empty()) << "felt once, not again with the failed panel";
}

struct StillCase {
    const char* name;
    bool haptics, reducedMotion;
};

class KeptStill : public ::testing::TestWithParam<StillCase> {};

TEST_P(KeptStill, NothingIsFelt) {
    ShippedLevel run(ShippedReplays().front());
    settings::SetHaptics(GetParam().haptics);
    settings::SetReducedMotion(GetParam().reducedMotion);
    const Felt felt = Play(run, 1500);
    // Without a launch, an empty list would prove nothing.
    ASSERT_GE(felt.launches, 1);
    EXPECT_TRUE(felt.patterns.empty());
    EXPECT_FALSE(haptics::Enabled());
}

// The second case leaves haptics on, so it shows reduced motion silencing vibration by itself.
INSTANTIATE_TEST_SUITE_P(Cases, KeptStill,
                         ::testing::Values(StillCase{"VibrationSwitchedOff", false, false},
                                           StillCase{"ReducedMotion", true, true},
                                           StillCase{"Both", false, true}),
                         [](const auto& info) { return std::string(info.param.name); });
