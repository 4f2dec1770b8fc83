// What a player hears over whole attempts at the shipped levels, on the recording backend: each
// action has its sound at its moment, and the mix of everything played never clips.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "app/Application.h"
#include "game/TurnController.h"
#include "audio/AudioClip.h"
#include "audio/ClipLoader.h"
#include "audio/AudioSystem.h"
#include "audio/Mixer.h"
#include "audio/RecordingAudioBackend.h"
#include "platform/PointerInput.h"
#include "physics/Collider.h"
#include "player/PlayerController.h"
#include "player/Obstacle.h"
#include "player/Stickable.h"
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

/// Everything played since `start` (game seconds), mixed as the device mixes it: the engine's
/// mixer with its master limiter.
std::vector<int16_t> Mixdown(double start) {
    std::vector<audio::MixInput> plays;
    for (const auto& p : Record().played()) {
        if (!p.clip) continue;
        const AudioClip& c = *p.clip;
        plays.push_back({p.time, c.samples().data(), c.frames(), c.channels(), c.sampleRate(), p.volume});
    }
    return audio::RenderMix(plays, start);
}

// Whatever overlaps on the way (coins in a row, the finish on a launch, the bonus flight over
// its gems, the panel's count), the mixdown of the whole run, until 5 s after the last panel,
// has no sample at full scale, in every shipped level; and a clean win has no fall in it.
TEST_P(EveryReplay, TheMixdownNeverClipsAndACleanWinHasNoFall) {
    ShippedLevel run(GetParam());
    const double start = time::Time();
    int panel = -1;
    for (int i = 0; i < 7200 && panel < 0; ++i) {
        run.Frames(1);
        GameController* gc = run.controller();
        if (gc->gameState == GAME_STATE::LEVEL_COMPLETE_PANEL && gc->pendingClearedPanels == 0) panel = i;
    }
    ASSERT_GE(panel, 0) << "the replay no longer completes its level";
    run.Frames(300);
    const std::vector<int16_t> mix = Mixdown(start);
    ASSERT_FALSE(mix.empty());
    const auto clipped = std::count_if(mix.begin(), mix.end(), [](int16_t v) { return v >= 32767 || v <= -32767; });
    EXPECT_EQ(clipped, 0) << "samples at full scale";
    EXPECT_TRUE(TimesOf("sounds/fall.json").empty());
}

class EveryLevelSound : public testing::TestWithParam<std::string> {};

// A level's opening is silent of falls; a drop with nothing to hold is heard, once, as it drops,
// from high up the course too (the ragdoll let go on the piece its replay's last hop leaves,
// the course's pieces gone from under it), before the flight's time-out ends it.
TEST_P(EveryLevelSound, ADropIsHeardOnceAndTheOpeningNever) {
    ShippedLevel run(GetParam(), /*withTaps=*/false);
    // The replay's taps but its last two: the ragdoll comes to hang high up the course, where
    // its last hop but one starts (on some levels the last piece lies so close under the finish
    // that the ragdoll touches the finish from there without a tap).
    input::InputScript taps;
    std::vector<int64_t> downs;
    for (const auto& e : run.replay().input.events())
        if (e.event.type == input::PointerEventType::Down) downs.push_back(e.frame);
    ASSERT_GE(downs.size(), 3u);
    const int64_t firstDown = downs.front(), lastDown = downs[downs.size() - 2];
    for (const auto& e : run.replay().input.events())
        if (e.frame < lastDown) taps.Add(e.frame, e.event);
    input::PointerInput::Get().Play(taps, true);
    run.Frames(static_cast<int>(firstDown) - 1);
    EXPECT_TRUE(TimesOf("sounds/fall.json").empty()) << "a fall heard before the first tap";
    run.Frames(static_cast<int>(lastDown - firstDown));
    // With two ragdolls taking turns, the tap moves the one whose turn it is.
    auto holding = [] {
        const PlayerController* p = TurnController::CurrentPlayer();
        return p && p->activeMagnet && !p->aligning;
    };
    for (int i = 0; i < 300 && !holding(); ++i) run.Frames(1);
    ASSERT_NE(TurnController::CurrentPlayer(), nullptr);
    PlayerController& pc = *TurnController::CurrentPlayer();
    ASSERT_TRUE(pc.activeMagnet && !pc.aligning) << "hanging where the last hop but one starts";
    ASSERT_EQ(run.controller()->gameState, GAME_STATE::LEVEL_PLAYING);
    EXPECT_TRUE(TimesOf("sounds/fall.json").empty()) << "a fall heard on a clean way up";
    pc.force = 0.0f;  // the tap lets go without a push: the ragdoll drops
    input::InputScript tap;
    tap.Tap(0, {540, 960}, 1);
    input::PointerInput::Get().Play(tap, true);
    run.Frames(2);
    const double tapped = time::Time();
    ASSERT_TRUE(pc.timerActive) << "let go";
    // Nothing left to catch it on the way down: the course's pieces (and its saws) are gone.
    for (Stickable* piece : FindObjectsOfType<Stickable>())
        for (Collider* c : piece->gameObject().GetComponentsInChildren<Collider>()) c->SetEnabled(false);
    for (Obstacle* saw : FindObjectsOfType<Obstacle>())
        for (Collider* c : saw->gameObject().GetComponentsInChildren<Collider>()) c->SetEnabled(false);
    run.Frames(240);
    const std::vector<double> falls = TimesOf("sounds/fall.json");
    ASSERT_EQ(falls.size(), 1u) << "the drop is heard once";
    EXPECT_GT(falls[0], tapped);
    EXPECT_LT(falls[0] - tapped, 1.0) << "heard as it drops, not at the end";
    EXPECT_EQ(TimesOf("sounds/splat.json").size(), 1u) << "and it ends";
}

INSTANTIATE_TEST_SUITE_P(Shipped, EveryReplay, testing::ValuesIn(ShippedReplays()),
                         [](const testing::TestParamInfo<std::string>& info) {
                             return ReplayName(info.param);
                         });
INSTANTIATE_TEST_SUITE_P(Shipped, EveryLevelSound, testing::ValuesIn(ShippedReplays()),
                         [](const testing::TestParamInfo<std::string>& info) {
                             return ReplayName(info.param);
                         });
