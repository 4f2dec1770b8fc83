// What a player hears over whole attempts at the shipped levels, on the recording backend: each
// action has its sound at its moment, and the mix of everything played never clips.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "app/Application.h"
#include "audio/AudioClip.h"
#include "audio/ClipLoader.h"
#include "audio/AudioSystem.h"
#include "audio/RecordingAudioBackend.h"
#include "player/PlayerController.h"
#include "support/ShippedLevel.h"

using namespace eng;
using namespace testmain;

namespace {

const RecordingAudioBackend& Record() {
    auto* r = audio::System().backendAs<RecordingAudioBackend>();
    if (!r) throw std::runtime_error("not the recording backend");
    return *r;
}

/// Times (game seconds) at which a clip ("sounds/coin.json") was played.
std::vector<double> TimesOf(const std::string& clip) {
    std::vector<double> out;
    for (const auto& p : Record().played())
        if (p.clip && p.clip->name().ends_with("/" + clip)) out.push_back(p.time);
    return out;
}

/// The loudest sample of everything played, mixed as the device would (sum, full scale 1).
double MixPeak() {
    const int rate = 44100;
    std::vector<float> mix;
    for (const auto& p : Record().played()) {
        if (!p.clip || p.volume <= 0.0f) continue;
        const AudioClip& c = *p.clip;
        const size_t start = static_cast<size_t>(p.time * rate);
        const double step = static_cast<double>(c.sampleRate()) / rate;
        const size_t frames = static_cast<size_t>(static_cast<double>(c.frames()) / step);
        if (mix.size() < start + frames) mix.resize(start + frames, 0.0f);
        for (size_t i = 0; i < frames; ++i) {
            const size_t k = static_cast<size_t>(static_cast<double>(i) * step) *
                             static_cast<size_t>(c.channels());
            mix[start + i] += p.volume * static_cast<float>(c.samples()[k]) / 32768.0f;
        }
    }
    double peak = 0.0;
    for (float v : mix) peak = std::max(peak, static_cast<double>(std::fabs(v)));
    return peak;
}

}  // namespace

TEST(Sounds, AClearedLevelSoundsEveryStepOfTheWayAndNeverClips) {
    ShippedLevel run(ShippedReplays().front());
    const double start = time::Time();
    std::vector<double> launches, sticks;
    bool wasHolding = false, wasFlying = false;
    run.Frames(1500, [&](int) {
        auto players = FindObjectsOfType<PlayerController>();
        if (players.empty()) return;
        PlayerController& pc = *players.front();
        if (pc.timerActive && !wasFlying) launches.push_back(time::Time());
        // A catch of a piece (the finish holds too, with a sound of its own).
        if (pc.activeMagnet && !wasHolding && run.controller()->gameState != GAME_STATE::LEVEL_BONUS)
            sticks.push_back(time::Time());
        wasFlying = pc.timerActive;
        wasHolding = static_cast<bool>(pc.activeMagnet);
    });
    ASSERT_EQ(run.controller()->gameState, GAME_STATE::LEVEL_COMPLETE_PANEL);

    // Each launch and each catch is heard in the frame it happens.
    auto near = [](const std::vector<double>& heard, double t) {
        return std::any_of(heard.begin(), heard.end(),
                           [t](double h) { return std::fabs(h - t) < 0.05; });
    };
    ASSERT_FALSE(launches.empty());
    for (double t : launches) EXPECT_TRUE(near(TimesOf("sounds/whoosh.json"), t)) << t - start;
    const std::vector<double> stickSounds = TimesOf("sounds/stick.json");
    ASSERT_GE(sticks.size(), 2u);  // the first piece, then after each hop
    for (double t : sticks) EXPECT_TRUE(near(stickSounds, t)) << t - start;

    EXPECT_GE(TimesOf("sounds/coin.json").size(), 2u);  // pick-ups, then the panel's count
    const std::vector<double> fanfare = TimesOf("sounds/fanfare.json");
    ASSERT_EQ(fanfare.size(), 1u);
    EXPECT_EQ(TimesOf("sounds/praise.json").size(), 1u);  // the motivation line with it
    const std::vector<double> pop = TimesOf("sounds/pop.json");
    ASSERT_EQ(pop.size(), 1u);
    EXPECT_NEAR(pop[0] - fanfare[0], 0.7, 0.05);  // the confetti
    // The cleared panel opens 2 s after the finish and counts its coins in with sound.
    auto afterPanel = [&](const std::string& clip) {
        auto times = TimesOf(clip);
        return std::count_if(times.begin(), times.end(),
                             [&](double t) { return t > fanfare[0] + 1.95; });
    };
    EXPECT_GE(afterPanel("sounds/coin_tick.json"), 1);
    EXPECT_GE(afterPanel("sounds/whoosh.json"), 1);  // the coins spreading out
    EXPECT_EQ(TimesOf("sounds/splat.json").size(), 0u);

    EXPECT_LT(MixPeak(), 1.0) << "the mix clips";
}

TEST(Sounds, ADeathIsHeardOnceAndTheFailedPanelHasItsOwnSound) {
    ShippedLevel run(ShippedReplays().front(), /*withTaps=*/false);
    run.Frames(60);
    GameController& gc = *run.controller();
    auto players = FindObjectsOfType<PlayerController>();
    ASSERT_FALSE(players.empty());
    players.front()->Kill();  // as the flight's time-out does
    gc.OnLevelFailed();
    run.Frames(90);
    ASSERT_EQ(gc.gameState, GAME_STATE::LEVEL_FAILED_PANEL);
    const std::vector<double> splat = TimesOf("sounds/splat.json");
    ASSERT_EQ(splat.size(), 1u);
    const std::vector<double> fail = TimesOf("sounds/fail.json");
    ASSERT_EQ(fail.size(), 1u);
    EXPECT_NEAR(fail[0] - splat[0], 0.8, 0.05);
    EXPECT_LT(MixPeak(), 1.0);
}

// Every cue of the game is about as loud as the others: none drowns the rest, none is lost.
TEST(Sounds, TheGamesSoundsAreBalanced) {
    const char* cues[] = {"whoosh", "stick", "bump", "fall", "fanfare", "pop", "fail", "splat",
                          "coin", "coin_tick", "click", "praise", "gate", "thud"};
    for (const char* cue : cues) {
        const std::string path = app::DefaultAssetRoot() + "/sounds/" + cue + ".json";
        std::shared_ptr<AudioClip> clip = audio::LoadRecipe(path);
        // Loudness while it sounds: the RMS of the samples above -40 dB.
        double sum = 0;
        size_t n = 0;
        for (int16_t v : clip->samples()) {
            const double x = v / 32768.0;
            if (std::fabs(x) < 0.01) continue;
            sum += x * x;
            ++n;
        }
        ASSERT_GT(n, 0u) << path;
        const double db = 10.0 * std::log10(sum / static_cast<double>(n));
        EXPECT_GT(db, -23.0) << cue << " is lost under the others";
        EXPECT_LT(db, -16.0) << cue << " drowns the others";
    }
}

class EveryReplay : public testing::TestWithParam<std::string> {};

// Whatever overlaps on the way (coins in a row, the finish on a launch, the panel's count), the
// sum of what plays stays below full scale, in every shipped level.
TEST_P(EveryReplay, TheMixNeverClips) {
    ShippedLevel run(GetParam());
    ASSERT_GT(run.UntilPanel(7200), 0);
    run.Frames(240);
    EXPECT_LT(MixPeak(), 1.0);
}

INSTANTIATE_TEST_SUITE_P(Shipped, EveryReplay, testing::ValuesIn(ShippedReplays()),
                         [](const testing::TestParamInfo<std::string>& info) {
                             return ReplayName(info.param);
                         });
