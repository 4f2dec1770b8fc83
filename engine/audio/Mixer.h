// Mixer: the game's own mix of one-shots into the output, with a master limiter. Every voice
// is added up in floating point and the sum goes through a look-ahead limiter before it becomes
// 16-bit samples, so overlapping sounds (a launch over a row of coins, the panel's count) never
// reach full scale and never clip, however many play at once; below the limiter's threshold
// the mix passes unchanged. The device backend mixes with it on the audio thread (behind its own
// lock); tests render what was played through the same code (RenderMix).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace eng::audio {

class Mixer {
  public:
    struct Settings {
        int sampleRate = 44100;
        int channels = 2;  ///< output channels (interleaved)
        int voices = 32;   ///< sounds at once; a new one beyond cuts the oldest
        /// The loudest sample the limiter lets out, 0..1 of full scale (-1 dBFS).
        float threshold = 0.891f;
        /// How far ahead the limiter sees a peak coming (it turns the gain down smoothly
        /// before it) and so how late the output is, in seconds.
        float lookahead = 0.0015f;
        /// Seconds for the gain to come most of the way back after a peak.
        float release = 0.08f;
    };

    explicit Mixer(const Settings& settings);

    /// Starts a sound: `frames` frames of interleaved 16-bit samples with the mixer's number of
    /// channels, at its rate, which stay valid while it plays (until Stop/StopData). `tag`
    /// tells whose it is (StopTag); `data` which samples (StopData). Allocates nothing.
    /// Returns false when it cut the oldest sound to make room.
    bool Play(const int16_t* samples, size_t frames, float volume, const void* tag);
    /// Stops every sound of this tag / playing these samples / all.
    void StopTag(const void* tag);
    void StopData(const int16_t* samples);
    void StopAll();
    /// Holds what plays now (sounds started later play); Resume lets them go on.
    void PauseAll();
    void ResumeAll();
    int playing() const;
    int paused() const;
    int channels() const { return settings_.channels; }

    /// Mixes the next `frames` frames into `out` (interleaved, the mixer's channels).
    void Mix(int16_t* out, size_t frames);
    /// The gain the limiter applies now (1: untouched).
    float gain() const { return smoothed_; }

  private:
    struct Voice {
        const int16_t* samples = nullptr;
        size_t frames = 0, position = 0;
        float volume = 1.0f;
        const void* tag = nullptr;
        uint64_t started = 0;
        bool active = false, held = false;
    };
    float Limit(std::vector<float>& frame);

    Settings settings_;
    std::vector<Voice> voices_;
    uint64_t serial_ = 0;
    // The limiter: the wanted gains and the delayed input of the last `window_` frames.
    size_t window_ = 1, head_ = 0;
    std::vector<float> wanted_, held_, delayed_;
    float release_ = 0.0f, last_ = 1.0f, smoothed_ = 1.0f;
    std::vector<float> frame_;
};

/// One play of a clip for RenderMix: when it starts (seconds), its samples (16-bit, `channels`
/// channels, at `sampleRate`) and its volume.
struct MixInput {
    double time = 0.0;
    const int16_t* samples = nullptr;
    size_t frames = 0;
    int channels = 1;
    int sampleRate = 44100;
    float volume = 1.0f;
};

/// Mixes the plays as the device would (stereo at `sampleRate`, nearest-sample resampling, the
/// master limiter) from time `start` on, until the last one ends; the samples, interleaved.
std::vector<int16_t> RenderMix(const std::vector<MixInput>& plays, double start, int sampleRate = 44100);

}  // namespace eng::audio
