// AudioClip: decoded sound samples, loaded from a WAV or OGG file or synthesized from a recipe
// (see audio/ClipLoader.h). Clips are shared assets: hold them as ClipRef.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace eng {

class AudioClip {
  public:
    /// What a backend keeps per clip (its device-format copy), made on the first play.
    struct BackendData {
        virtual ~BackendData() = default;
    };

    AudioClip() = default;
    AudioClip(std::string name, int sampleRate, int channels, std::vector<int16_t> samples);
    /// A clip whose samples are made the first time anything asks for them (its rate, channels,
    /// samples or length): a synthesized sound is only rendered when it is to be heard.
    AudioClip(std::string name, std::function<AudioClip()> make);
    AudioClip(const AudioClip&) = delete;
    AudioClip& operator=(const AudioClip&) = delete;
    AudioClip(AudioClip&&) = default;
    AudioClip& operator=(AudioClip&&) = default;

    /// The asset path (or a name given by code).
    const std::string& name() const { return name_; }
    /// Frames per second.
    int sampleRate() const { return Made().sampleRate_; }
    /// 1 (mono) or 2 (stereo, interleaved left-right).
    int channels() const { return Made().channels_; }
    /// Signed 16-bit samples, interleaved.
    const std::vector<int16_t>& samples() const { return Made().samples_; }
    /// False while the samples are still to be made.
    bool made() const { return !make_; }
    size_t frames() const {
        const AudioClip& c = Made();
        return c.channels_ > 0 ? c.samples_.size() / size_t(c.channels_) : 0;
    }
    /// Duration in seconds.
    float length() const {
        const AudioClip& c = Made();
        return c.sampleRate_ > 0 ? float(c.frames()) / float(c.sampleRate_) : 0.0f;
    }

    /// Backend-owned cache; `owner` tells which backend instance made it.
    BackendData* backendData(uint64_t owner) const {
        return backendOwner_ == owner ? backendData_.get() : nullptr;
    }
    void SetBackendData(uint64_t owner, std::unique_ptr<BackendData> data) const {
        backendData_ = std::move(data);
        backendOwner_ = owner;
    }

  private:
    const AudioClip& Made() const;

    std::string name_;
    int sampleRate_ = 44100;
    int channels_ = 1;
    std::vector<int16_t> samples_;
    mutable std::unique_ptr<BackendData> backendData_;
    mutable uint64_t backendOwner_ = 0;
    mutable std::function<AudioClip()> make_;  // empty once the samples exist
};

/// How components and the asset database hold clips.
using ClipRef = std::shared_ptr<const AudioClip>;

}  // namespace eng
