// The device backend: SDL_mixer opens the device, the engine's Mixer mixes (a fixed set of
// voices behind a master limiter, audio/Mixer.h). One-shots take a free voice, or the oldest
// one when all are busy, so a burst of sounds never drops the newest.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "audio/AudioBackend.h"

namespace eng {

class SdlMixerBackend : public AudioBackend {
  public:
    struct Settings {
        int frequency = 44100;
        int channels = 32;       ///< simultaneous sounds (the mixer's voices)
        int bufferFrames = 512;  ///< device buffer; about 12 ms at 44.1 kHz
    };

    /// Opens the device; null (with the reason in `error`) when no device opens.
    static std::unique_ptr<SdlMixerBackend> Open(const Settings& settings, std::string* error);
    static std::unique_ptr<SdlMixerBackend> Open() { return Open(Settings{}, nullptr); }
    ~SdlMixerBackend() override;

    const char* name() const override { return "sdl_mixer"; }
    bool playsSamples() const override { return true; }
    void Play(const OneShot& shot) override;
    void StopAll() override;
    void PauseAll() override;
    void ResumeAll() override;
    /// Sounds held by PauseAll.
    int PausedCount() const;
    void StopSource(const AudioSource& source) override;
    int PlayingCount() const override;

    int deviceFrequency() const { return frequency_; }
    int deviceChannels() const { return outputChannels_; }
    int mixChannels() const { return mixChannels_; }
    /// Plays that found every channel busy and cut the oldest sound short.
    int64_t steals() const { return steals_; }

    /// The mix the audio thread plays, shared with it (and with the clips' device copies).
    struct Shared;

  private:
    SdlMixerBackend() = default;
    struct Voice;
    Voice* Prepare(const AudioClip& clip);

    std::shared_ptr<Shared> shared_;
    std::unique_ptr<std::shared_ptr<Shared>> hookData_;  // what the audio thread's hook holds

    uint64_t serial_ = 0;  // tells this device's clip caches from an earlier device's
    int frequency_ = 0, outputChannels_ = 0, mixChannels_ = 0;
    uint16_t format_ = 0;
    int64_t steals_ = 0;
};

}  // namespace eng
