// The engine's mix and its master limiter: quiet mixes pass untouched, any pile of loud sounds
// stays below full scale and the gain comes back afterwards, and the voices start, steal, stop
// and pause as the device backend relies on.
#include "audio/Mixer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "AllocCounter.h"

using eng::audio::Mixer;
using eng::audio::MixInput;
using eng::audio::RenderMix;

namespace {

/// A stereo sine at `level` of full scale.
std::vector<int16_t> Sine(float seconds, float level, float hz = 440.0f, int rate = 44100) {
    const size_t frames = static_cast<size_t>(seconds * rate);
    std::vector<int16_t> s(frames * 2);
    for (size_t i = 0; i < frames; ++i) {
        const float v = level * std::sin(6.2831853f * hz * static_cast<float>(i) / rate);
        s[2 * i] = s[2 * i + 1] = static_cast<int16_t>(std::lround(v * 32767.0f));
    }
    return s;
}

int Peak(const std::vector<int16_t>& s) {
    int peak = 0;
    for (int16_t v : s) peak = std::max(peak, std::abs(static_cast<int>(v)));
    return peak;
}

}  // namespace

TEST(Mixer, AMixBelowTheThresholdPassesUnchangedOnlyLater) {
    Mixer::Settings settings;
    Mixer mixer(settings);
    const std::vector<int16_t> a = Sine(0.1f, 0.3f), b = Sine(0.1f, 0.25f, 660.0f);
    mixer.Play(a.data(), a.size() / 2, 1.0f, nullptr);
    mixer.Play(b.data(), b.size() / 2, 0.8f, nullptr);
    std::vector<int16_t> out(a.size() + 400);
    mixer.Mix(out.data(), out.size() / 2);
    const size_t delay = static_cast<size_t>(std::lround(settings.lookahead * settings.sampleRate));
    for (size_t i = 0; i < a.size(); ++i) {
        const float expected = static_cast<float>(a[i]) + 0.8f * static_cast<float>(b[i]);
        ASSERT_NEAR(out[i + 2 * delay], expected, 1.5f) << "sample " << i;
    }
    EXPECT_FLOAT_EQ(mixer.gain(), 1.0f);
}

// Ten sounds at full scale at once, and a click over a held chord: nothing reaches full scale,
// the loudest sample sits at the threshold (the mix is turned down, not crushed), and once the
// burst is over a quiet sound plays at its own level again.
TEST(Mixer, LoudPilesStayBelowFullScaleAndTheGainComesBack) {
    Mixer::Settings settings;
    const std::vector<int16_t> loud = Sine(0.2f, 1.0f), click = Sine(0.005f, 1.0f, 3000.0f),
                               quiet = Sine(0.05f, 0.2f);
    struct Case {
        const char* name;
        std::vector<std::pair<size_t, float>> plays;  // start frame, volume
    } cases[] = {
        {"ten at once", {{0, 1}, {0, 1}, {0, 1}, {0, 1}, {0, 1}, {0, 1}, {0, 1}, {0, 1}, {0, 1}, {0, 1}}},
        {"staggered", {{0, 0.6f}, {300, 0.6f}, {600, 0.6f}, {900, 0.6f}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Mixer mixer(settings);
        std::vector<int16_t> out;
        size_t done = 0;
        auto mixTo = [&](size_t frame) {
            out.resize(frame * 2);
            mixer.Mix(out.data() + done * 2, frame - done);
            done = frame;
        };
        for (const auto& [at, volume] : c.plays) {
            mixTo(at);
            mixer.Play(loud.data(), loud.size() / 2, volume, nullptr);
        }
        mixTo(done + 2000);
        mixer.Play(click.data(), click.size() / 2, 1.0f, nullptr);
        mixTo(done + loud.size() / 2);
        const int peak = Peak(out);
        EXPECT_LT(peak, 32767) << "clipped";
        EXPECT_LE(peak, static_cast<int>(settings.threshold * 32767.0f) + 1);
        EXPECT_GT(peak, static_cast<int>(0.8f * settings.threshold * 32767.0f));
        // A second after the burst the gain is back, and a quiet sound is itself.
        mixTo(done + 44100);
        EXPECT_GT(mixer.gain(), 0.999f);
        const size_t quietAt = done;
        mixer.Play(quiet.data(), quiet.size() / 2, 1.0f, nullptr);
        mixTo(done + quiet.size() / 2 + 200);
        std::vector<int16_t> tail(out.begin() + static_cast<long>(quietAt * 2), out.end());
        EXPECT_NEAR(Peak(tail), Peak(quiet), 2);
    }
}

TEST(Mixer, VoicesStealTheOldestStopAndHoldWithoutAllocating) {
    Mixer::Settings settings;
    settings.voices = 3;
    Mixer mixer(settings);
    const std::vector<int16_t> a = Sine(1.0f, 0.1f), b = Sine(1.0f, 0.1f, 880.0f);
    int tagA = 0, tagB = 0;
    std::vector<int16_t> out(2 * 44100);
    mh::AllocCounter count;
    EXPECT_TRUE(mixer.Play(a.data(), a.size() / 2, 1.0f, &tagA));
    EXPECT_TRUE(mixer.Play(b.data(), b.size() / 2, 1.0f, &tagB));
    EXPECT_TRUE(mixer.Play(a.data(), a.size() / 2, 1.0f, &tagA));
    EXPECT_TRUE(mixer.Play(a.data(), a.size() / 2, 0.0f, &tagA)) << "silent: takes no voice";
    EXPECT_FALSE(mixer.Play(b.data(), b.size() / 2, 1.0f, &tagB)) << "full: the oldest is cut";
    EXPECT_EQ(mixer.playing(), 3);
    mixer.StopTag(&tagA);
    EXPECT_EQ(mixer.playing(), 2) << "the first sound was the one cut";
    mixer.Play(a.data(), a.size() / 2, 1.0f, &tagA);
    mixer.StopData(b.data());
    EXPECT_EQ(mixer.playing(), 1);
    mixer.PauseAll();
    EXPECT_EQ(mixer.paused(), 1);
    mixer.Play(b.data(), b.size() / 2, 1.0f, &tagB);  // a click while paused plays
    mixer.Mix(out.data(), 44100);
    EXPECT_EQ(mixer.playing(), 1) << "the held sound waits, the new one has ended";
    EXPECT_EQ(mixer.paused(), 1);
    mixer.ResumeAll();
    mixer.Mix(out.data(), 44100);
    EXPECT_EQ(mixer.playing(), 0);
    mixer.Play(a.data(), a.size() / 2, 1.0f, &tagA);
    mixer.StopAll();
    EXPECT_EQ(mixer.playing(), 0);
    EXPECT_EQ(count.allocations(), 0u);
}

TEST(Mixer, RenderMixPlacesEachPlayAtItsTimeAndRate) {
    // A mono click at 22050 Hz, twice: a tenth of a second apart, the second at half volume.
    std::vector<int16_t> click(220, 8000);
    std::vector<MixInput> plays = {{10.0, click.data(), click.size(), 1, 22050, 1.0f},
                                   {10.1, click.data(), click.size(), 1, 22050, 0.5f},
                                   {9.0, click.data(), click.size(), 1, 22050, 1.0f}};  // before start
    const std::vector<int16_t> out = RenderMix(plays, 10.0);
    const size_t delay = static_cast<size_t>(std::lround(0.0015 * 44100));
    auto at = [&](double t) { return out[2 * (static_cast<size_t>(t * 44100) + delay)]; };
    EXPECT_NEAR(at(0.005), 8000 * 32767 / 32768, 2);
    EXPECT_EQ(at(0.05), 0);
    EXPECT_NEAR(at(0.105), 4000, 2);
    EXPECT_EQ(out.size() % 2, 0u);
    EXPECT_GT(out.size() / 2, static_cast<size_t>(0.11 * 44100));
}
