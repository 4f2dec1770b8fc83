// Clip files: WAV in its common sample formats, OGG, recipes by extension, and load errors.
#include "audio/ClipLoader.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "support/SourcePath.h"

using eng::ClipError;
namespace audio = eng::audio;

namespace {

class ClipLoaderTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string tmpl = (std::filesystem::temp_directory_path() / "mh_clip_XXXXXX").string();
        // mkdtemp replaces the six X's inside the buffer it is given, so it needs a writable
        // string, and tmpl holds the real folder name only afterwards.
        ASSERT_TRUE(mkdtemp(tmpl.data()));
        dir_ = tmpl;
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    // A PCM (format 1) or float (format 3) WAV file of raw sample bytes.
    std::string Wav(const std::string& name, uint16_t format, uint16_t channels, uint32_t rate,
                    uint16_t bits, const std::string& data) {
        // Numbers are written in the machine's own byte order, and WAV expects little-endian. The
        // stream closes when the function returns, so the file is complete before a loader opens
        // it.
        std::string path = dir_ + "/" + name;
        std::ofstream f(path, std::ios::binary);
        auto u32 = [&](uint32_t v) { f.write(reinterpret_cast<const char*>(&v), 4); };
        auto u16 = [&](uint16_t v) { f.write(reinterpret_cast<const char*>(&v), 2); };
        f << "RIFF";
        // The size counts what follows this field: 4 bytes for WAVE, 24 for the fmt chunk with its
        // header and 8 for the data header make 36, plus the samples.
        u32(uint32_t(36 + data.size()));
        f << "WAVEfmt ";
        u32(16);
        u16(format);
        u16(channels);
        u32(rate);
        // Bytes per second, then bytes per frame: 16-bit mono at 22050 Hz gives 44100 and 2.
        u32(rate * channels * bits / 8);
        u16(uint16_t(channels * bits / 8));
        u16(bits);
        f << "data";
        u32(uint32_t(data.size()));
        f << data;
        return path;
    }
    template <class T>
    static std::string Bytes(std::initializer_list<T> values) {
        std::string s(values.size() * sizeof(T), '\0');
        std::memcpy(s.data(), values.begin(), s.size());
        return s;
    }

    std::string dir_;
};

// 16-bit samples must come through exactly, including both extremes. The 8-bit ones are shifted
// and scaled, so 128 becomes 0 and 0 becomes -32768. Floats are scaled to the 16-bit range, 0.5 to
// about 16384, with a little room for rounding. The upper-case .WAV shows that the extension's
// case does not matter.
TEST_F(ClipLoaderTest, WavFormatsBecomeSixteenBitSamples) {
    auto mono16 =
        audio::LoadClip(Wav("a.wav", 1, 1, 22050, 16, Bytes<int16_t>({0, 1000, -32768, 32767})));
    EXPECT_EQ(mono16->sampleRate(), 22050);
    EXPECT_EQ(mono16->channels(), 1);
    EXPECT_EQ(mono16->samples(), (std::vector<int16_t>{0, 1000, -32768, 32767}));
    EXPECT_NEAR(mono16->length(), 4.0f / 22050, 1e-7);

    // 8-bit is unsigned around 128; stereo stays interleaved.
    auto stereo8 =
        audio::LoadClip(Wav("b.WAV", 1, 2, 11025, 8, Bytes<uint8_t>({128, 255, 0, 128})));
    EXPECT_EQ(stereo8->channels(), 2);
    EXPECT_EQ(stereo8->frames(), 2u);
    ASSERT_EQ(stereo8->samples().size(), 4u);
    EXPECT_EQ(stereo8->samples()[0], 0);
    EXPECT_GT(stereo8->samples()[1], 32000);
    EXPECT_EQ(stereo8->samples()[2], -32768);

    auto float32 = audio::LoadClip(Wav("c.wav", 3, 1, 48000, 32, Bytes<float>({0.5f, -0.25f})));
    ASSERT_EQ(float32->samples().size(), 2u);
    EXPECT_NEAR(float32->samples()[0], 16384, 2);
    EXPECT_NEAR(float32->samples()[1], -8192, 2);
}

// Samples are 16-bit on both sides, so nothing may be lost and the comparison is exact. The stereo
// clip adds interleaving and the largest and smallest sample values.
TEST_F(ClipLoaderTest, SavedWavLoadsBackTheSameSamples) {
    auto coin = audio::LoadClip(mh::SourcePath("assets/sounds/coin.json"));
    audio::SaveWav(*coin, dir_ + "/coin.wav");
    auto back = audio::LoadClip(dir_ + "/coin.wav");
    EXPECT_EQ(back->sampleRate(), coin->sampleRate());
    EXPECT_EQ(back->channels(), 1);
    EXPECT_EQ(back->samples(), coin->samples());

    eng::AudioClip stereo("s", 8000, 2, {1, -1, 32767, -32768});
    audio::SaveWav(stereo, dir_ + "/s.wav");
    EXPECT_EQ(audio::LoadWav(dir_ + "/s.wav")->samples(), stereo.samples());
    // A plain file stands where the path needs a folder, so the save cannot open its target
    // whatever rights the user has.
    std::ofstream(dir_ + "/blocker") << "a file where a folder should be";
    EXPECT_THROW(audio::SaveWav(stereo, dir_ + "/blocker/x.wav"), ClipError);
}

// Vorbis is lossy, so the tone is judged by its properties and not by its samples. Counting only
// the crossings from negative upwards gives one per cycle: 440 * 0.25 = 110. The peak should be
// near half of full scale.
TEST_F(ClipLoaderTest, OggDecodes) {
    auto clip = audio::LoadClip(mh::SourcePath("tests/audio/data/tone440.ogg"));
    EXPECT_EQ(clip->channels(), 1);
    EXPECT_EQ(clip->sampleRate(), 44100);
    EXPECT_NEAR(clip->length(), 0.25f, 0.002f);
    int crossings = 0, peak = 0;
    for (size_t i = 1; i < clip->samples().size(); ++i) {
        crossings += clip->samples()[i - 1] < 0 && clip->samples()[i] >= 0;
        peak = std::max(peak, std::abs(int(clip->samples()[i])));
    }
    EXPECT_NEAR(crossings, 110, 2);  // 440 Hz for a quarter second
    EXPECT_NEAR(peak, 0.5 * 32767, 0.05 * 32767);
}

TEST_F(ClipLoaderTest, RecipesLoadByExtension) {
    const std::string path = mh::SourcePath("assets/sounds/coin.json");
    auto clip = audio::LoadClip(path);
    // The clip is named after the path it was loaded from, exactly as given.
    EXPECT_EQ(clip->name(), path);
    EXPECT_GT(clip->frames(), 0u);
}

TEST_F(ClipLoaderTest, ErrorsNameTheFile) {
    std::ofstream(dir_ + "/junk.wav") << "not a wav at all";
    std::ofstream(dir_ + "/junk.ogg") << "OggS but not really";
    std::ofstream(dir_ + "/bad.json") << R"({"layers": [{"wave": 3}]})";
    // The extension picks the loader, so a missing and a damaged WAV give the same message, while
    // an unknown or absent extension is refused as no sound file. The last entry has a valid
    // header with 24 bytes of data, two frames of six 16-bit channels, and fails on its channel
    // count alone.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {dir_ + "/missing.wav", "cannot read WAV"},
        {dir_ + "/junk.wav", "cannot read WAV"},
        {dir_ + "/junk.ogg", "cannot read Ogg Vorbis"},
        {dir_ + "/missing.json", "cannot open"},
        {dir_ + "/bad.json", "/layers/0/wave: expected one of"},
        {dir_ + "/sound.mp3", "not a sound file"},
        {dir_ + "/noextension", "not a sound file"},
        {Wav("six.wav", 1, 6, 44100, 16, std::string(24, '\0')), "6 channels"},
    };
    for (const auto& [path, message] : cases) {
        try {
            audio::LoadClip(path);
            // Reached only when the load did not throw. It records the failure and lets the
            // remaining cases run.
            ADD_FAILURE() << "loaded " << path;
        } catch (const ClipError& e) {
            std::string what = e.what();
            // rfind with position 0 can match only at the start, so this checks that the message
            // begins with the path.
            EXPECT_EQ(what.rfind(path + ": ", 0), 0u) << what;
            EXPECT_NE(what.find(message), std::string::npos) << what;
        }
    }
}

}  // namespace
