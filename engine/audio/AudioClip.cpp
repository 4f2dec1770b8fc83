// AudioClip construction.
#include "audio/AudioClip.h"

#include <stdexcept>

namespace eng {

AudioClip::AudioClip(std::string name, int sampleRate, int channels, std::vector<int16_t> samples)
    : name_(std::move(name)),
      sampleRate_(sampleRate),
      channels_(channels),
      samples_(std::move(samples)) {
    if (sampleRate_ <= 0) throw std::invalid_argument("clip sample rate must be positive");
    if (channels_ != 1 && channels_ != 2) throw std::invalid_argument("clips are mono or stereo");
    // The channel check has to come first, since zero channels would make this modulo undefined.
    // Five samples in stereo leave one over and throw.
    if (samples_.size() % size_t(channels_) != 0)
        throw std::invalid_argument("clip samples do not fill whole frames");
}

AudioClip::AudioClip(std::string name, std::function<AudioClip()> make)
    : name_(std::move(name)), make_(std::move(make)) {}

// Runs a deferred recipe on the first call and moves its rate, channels and samples into this
// clip; later calls return at once. The clip keeps its own name, whatever name the rendered one
// carries.
const AudioClip& AudioClip::Made() const {
    if (make_) {
        std::function<AudioClip()> make = std::move(make_);
        // Emptied before the recipe runs, so it runs at most once, even if it throws.
        make_ = nullptr;
        AudioClip made = make();
        auto& self = const_cast<AudioClip&>(*this);
        self.sampleRate_ = made.sampleRate_;
        self.channels_ = made.channels_;
        self.samples_ = std::move(made.samples_);
    }
    return *this;
}

}  // namespace eng
