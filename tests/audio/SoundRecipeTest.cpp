// Recipe synthesis: pitch, sweeps, envelopes, filters, timing, errors, and the shipped sounds.
#include "audio/SoundRecipe.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <numeric>

#include "audio/ClipLoader.h"
#include "support/SourcePath.h"

using eng::AudioClip;
using eng::ClipError;
using eng::audio::SynthesizeRecipe;

namespace {

// Each recipe is written inline as JSON, synthesised in memory and judged by measuring its
// samples, so no reference audio is needed. The helpers reduce a clip, or a window of it in
// seconds, to one number: pitch, level, brightness or peak. The tests compare that number with one
// worked out from the recipe, or with the same measure of a second clip. Synth passes the name
// "t", which is why the error messages expected further down start with "t: ". The last test loads
// recipe files from disk and holds them to limits instead of exact values.
std::shared_ptr<AudioClip> Synth(const std::string& text) {
    return SynthesizeRecipe(text, "t");
}

// Sample range [from, to) in seconds.
std::pair<size_t, size_t> Window(const AudioClip& c, double from, double to) {
    // Times are cut down to whole samples: 0.1 to 0.9 s at 44100 Hz gives 4410 to 39690. Both ends
    // are clamped to the clip, so a window reaching past the end shrinks or becomes empty instead
    // of reading out of range. The callers use these frame numbers as indices into samples(),
    // which relies on the clip having one channel.
    size_t a = size_t(from * c.sampleRate()), b = size_t(to * c.sampleRate());
    return {std::min(a, c.frames()), std::min(b, c.frames())};
}

// Upward zero crossings per second in the window: the pitch of a simple wave.
double Pitch(const AudioClip& c, double from, double to) {
    auto [a, b] = Window(c, from, to);
    int n = 0;
    // Starts at a + 1 so that the sample before stays inside the window. A sample of exactly 0
    // counts as already up, so a wave passing through 0 is counted once per cycle.
    for (size_t i = a + 1; i < b; ++i) n += c.samples()[i - 1] < 0 && c.samples()[i] >= 0;
    // The count is whole, so the window sets the precision: one crossing is worth 1.25 Hz over 0.8
    // s, 10 Hz over 0.1 s and 20 Hz over 0.05 s. The tolerances in the tests must grow as their
    // windows shrink.
    return n / (double(b - a) / c.sampleRate());
}

double Rms(const AudioClip& c, double from, double to) {
    auto [a, b] = Window(c, from, to);
    double sum = 0;
    for (size_t i = a; i < b; ++i) sum += double(c.samples()[i]) * c.samples()[i];
    // Scaled so that 1.0 is full 16-bit level; an empty window counts as silence instead of
    // dividing by zero.
    return b > a ? std::sqrt(sum / double(b - a)) / 32767.0 : 0.0;
}

// RMS of the sample-to-sample difference relative to the RMS: high for bright sounds.
double Brightness(const AudioClip& c) {
    // Both sums grow with the square of the level, so loudness cancels out and clips of different
    // volume can be compared. The clip must not be silent, because s is the divisor.
    double d = 0, s = 0;
    const auto& x = c.samples();
    for (size_t i = 1; i < x.size(); ++i) {
        d += std::pow(double(x[i]) - x[i - 1], 2);
        s += double(x[i]) * x[i];
    }
    return std::sqrt(d / s);
}

int Peak(const AudioClip& c) {
    int p = 0;
    // Widened to int because the magnitude of -32768 does not fit in an int16_t.
    for (int16_t v : c.samples()) p = std::max(p, std::abs(int(v)));
    return p;
}

std::string Tone(const std::string& fields) {
    // The fields follow a comma, so the caller must pass at least one and end without a comma.
    return R"({"volume": 0.5, "layers": [{"type": "tone", "length": 1.0, )" + fields + "}]}";
}

TEST(SoundRecipe, EveryWaveSoundsAtItsFrequency) {
    struct Case {
        const char* wave;
        double hz;
    };
    for (Case c :
         {Case{"sine", 440}, Case{"triangle", 220}, Case{"square", 660}, Case{"saw", 330}}) {
        auto clip = Synth(Tone(fmt::format(R"("wave": "{}", "frequency": {})", c.wave, c.hz)));
        EXPECT_NEAR(Pitch(*clip, 0.1, 0.9), c.hz, 3.0) << c.wave;
        EXPECT_EQ(clip->channels(), 1);
        EXPECT_EQ(clip->sampleRate(), 44100);
    }
}

TEST(SoundRecipe, SweepsRiseExponentiallyOrLinearly) {
    // With no "sweep" field the pair is swept exponentially, by equal ratios in equal times.
    auto exp = Synth(Tone(R"("frequency": [200, 800])"));
    auto lin = Synth(Tone(R"("frequency": [200, 800], "sweep": "linear")"));
    // Exponential: 400 Hz half-way; linear: 500 Hz.
    EXPECT_NEAR(Pitch(*exp, 0.45, 0.55), 400, 15);
    EXPECT_NEAR(Pitch(*lin, 0.45, 0.55), 500, 15);
    // The middle of this window is at 0.025 s, where the sweep has reached 200 * 4^0.025, about
    // 207 Hz; the middle of the last one gives about 773 Hz.
    EXPECT_NEAR(Pitch(*exp, 0.0, 0.05), 205, 15);
    EXPECT_NEAR(Pitch(*exp, 0.95, 1.0), 780, 25);
}

TEST(SoundRecipe, EnvelopeShapesTheLevel) {
    auto clip = Synth(Tone(R"("frequency": 500, "envelope":
        {"attack": 0.1, "decay": 0.2, "sustain": 0.5, "release": 0.3})"));
    // The stages follow each other within the one second: attack to 0.1, decay to 0.3, sustain to
    // 0.7, release to 1.0. This window straddles the peak, and the sustain window below keeps
    // clear of both neighbouring stages.
    double atPeak = Rms(*clip, 0.09, 0.11);
    EXPECT_LT(Rms(*clip, 0.0, 0.01), 0.1 * atPeak);           // rising from silence
    EXPECT_NEAR(Rms(*clip, 0.35, 0.65) / atPeak, 0.5, 0.05);  // sustain level
    EXPECT_LT(Rms(*clip, 0.95, 1.0), 0.05 * atPeak);          // released
    EXPECT_NEAR(Peak(*clip), 0.5 * 32767, 2);                 // normalised to the volume
    EXPECT_EQ(clip->samples().back(), 0);
}

TEST(SoundRecipe, LayersStartWhenToldAndMix) {
    auto clip = Synth(R"({"layers": [
        {"type": "tone", "frequency": 300, "length": 0.2},
        {"type": "tone", "frequency": 900, "start": 0.5, "length": 0.2}]})");
    // The clip ends with the layer that ends last: 0.5 + 0.2 s.
    EXPECT_NEAR(clip->length(), 0.7, 0.001);
    EXPECT_GT(Rms(*clip, 0.05, 0.15), 0.1);
    // Compared exactly, since a single non-zero sample in the gap would show.
    EXPECT_EQ(Rms(*clip, 0.25, 0.45), 0.0);
    EXPECT_NEAR(Pitch(*clip, 0.55, 0.65), 900, 20);
}

TEST(SoundRecipe, EchoRepeatsTheSoundAndExtendsTheClip) {
    auto dry = Synth(R"({"layers": [{"type": "tone", "frequency": 600, "length": 0.05}]})");
    auto wet = Synth(R"({"echo": {"delay": 0.2, "feedback": 0.5},
        "layers": [{"type": "tone", "frequency": 600, "length": 0.05}]})");
    EXPECT_NEAR(dry->length(), 0.05, 0.001);
    // Each repeat is half the one before: the sixth, at 1.2 s, is still at 1.6 %, the seventh at
    // 0.8 %.
    EXPECT_GT(wet->length(), 1.0);  // until the repeats fall below 1 %
    // The tone is over at 0.05 s and its first repeat starts at 0.2 s, so the time between must be
    // empty.
    EXPECT_EQ(Rms(*wet, 0.08, 0.18), 0.0);
    // Taking the ratio within one clip leaves the feedback alone, whatever level the mix was
    // scaled to.
    EXPECT_NEAR(Rms(*wet, 0.2, 0.25) / Rms(*wet, 0.0, 0.05), 0.5, 0.05);
}

TEST(SoundRecipe, NoiseIsSeededAndFiltersShapeIt) {
    // The extra text brings its own leading comma, so an empty string still leaves valid JSON.
    auto noise = [](const std::string& extra) {
        return Synth(R"({"layers": [{"type": "noise", "length": 0.5)" + extra + "}]}");
    };
    auto white = noise("");
    EXPECT_EQ(white->samples(), noise("")->samples());
    EXPECT_NE(white->samples(), noise(R"(, "seed": 2)")->samples());
    // Unfiltered white noise is the yardstick; the limits below are fractions of it, not absolute
    // figures.
    double b = Brightness(*white);
    EXPECT_LT(Brightness(*noise(R"(, "filter": {"type": "lowpass", "cutoff": 400})")), 0.2 * b);
    EXPECT_GT(Brightness(*noise(R"(, "filter": {"type": "highpass", "cutoff": 8000})")), 1.1 * b);
    EXPECT_LT(Brightness(*noise(R"(, "color": "brown")")), 0.2 * b);
    EXPECT_LT(Brightness(*noise(R"(, "color": "pink")")), 0.8 * b);
}

TEST(SoundRecipe, MalformedRecipesNameThePlaceAndTheExpectation) {
    struct Case {
        std::string text, message;
    };
    // Each message is only the beginning of the error wanted. The path counts layers from 0, and
    // an empty layer {} is valid, so the case with a bad second layer must name /layers/1. In the
    // length case the second layer would end at 9 + 9 = 18 s, over the limit of 16.
    const std::vector<Case> cases = {
        {"{", "t: /: not valid JSON"},
        {"[]", "t: /: expected an object"},
        {"{}", "t: /layers: expected a non-empty array"},
        {R"({"layers": []})", "t: /layers: expected a non-empty array"},
        {R"({"layers": [{"wave": "bell"}]})",
         "t: /layers/0/wave: expected one of sine, triangle, square, saw, got \"bell\""},
        {R"({"layers": [{"type": "hum"}]})", "t: /layers/0/type: expected one of tone, noise"},
        {R"({"layers": [{}, {"frequency": 0}]})", "t: /layers/1/frequency: expected 1 to 20000"},
        {R"({"layers": [{"frequency": [100]}]})", "t: /layers/0/frequency: expected a number or"},
        {R"({"layers": [{"frequency": [100, "x"]}]})",
         "t: /layers/0/frequency/1: expected a number"},
        {R"({"layers": [{"freq": 100}]})", "t: /layers/0/freq: unknown field"},
        {R"({"layers": [{"type": "noise", "wave": "sine"}]})", "t: /layers/0/wave: unknown field"},
        {R"({"layers": [{"envelope": {"sustain": 2}}]})",
         "t: /layers/0/envelope/sustain: expected 0 to 1"},
        {R"({"layers": [{"filter": {"cutoff": 300}}]})", "t: /layers/0/filter/type: missing"},
        {R"({"layers": [{"harmonics": []}]})", "t: /layers/0/harmonics: expected an array"},
        {R"({"layers": [{"length": 9}, {"start": 9, "length": 9}]})",
         "t: /: the sound would last longer than 16 seconds"},
        {R"({"volume": 1.5, "layers": [{}]})", "t: /volume: expected 0 to 1"},
    };
    for (const Case& c : cases) {
        try {
            Synth(c.text);
            ADD_FAILURE() << "accepted: " << c.text;
        } catch (const ClipError& e) {
            // rfind with position 0 can match only at the very start, so this is a prefix test; a
            // mismatch gives npos.
            EXPECT_EQ(std::string(e.what()).rfind(c.message, 0), 0u)
                << c.text << "\n  gave: " << e.what() << "\n  want: " << c.message;
        }
    }
}

// The game's own sounds: they load, and have no clicks or offsets a player would hear.
TEST(SoundRecipe, ShippedSoundsAreCleanAndShort) {
    int count = 0;
    for (const auto& e : std::filesystem::directory_iterator(mh::SourcePath("assets/sounds"))) {
        if (e.path().extension() != ".json") continue;
        ++count;
        SCOPED_TRACE(e.path().string());
        auto clip = eng::audio::LoadRecipe(e.path().string());
        EXPECT_EQ(clip->name(), e.path().string());
        EXPECT_GT(clip->length(), 0.02f);
        EXPECT_LT(clip->length(), 2.0f);
        // Pure tones peak low for their loudness; the game balances loudness (the levels tests).
        EXPECT_GT(Peak(*clip), 0.25 * 32767);
        EXPECT_LE(Peak(*clip), 0.8 * 32767 + 1);  // headroom for overlapping sounds
        // The start value 0.0 makes the sum a double; an int 0 would make accumulate add in int.
        double mean = std::accumulate(clip->samples().begin(), clip->samples().end(), 0.0) /
                      double(clip->samples().size());
        EXPECT_LT(std::fabs(mean), 0.02 * 32767);                         // no DC offset
        EXPECT_LT(std::abs(int(clip->samples().front())), 0.05 * 32767);  // starts softly
        EXPECT_EQ(clip->samples().back(), 0);
    }
    // Without this a folder with no recipes would pass, as the loop would check nothing.
    EXPECT_GE(count, 6);
}

}  // namespace
