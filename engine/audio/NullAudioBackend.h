// The backend without a device: the game carries on silently.
#pragma once

#include "audio/AudioBackend.h"

namespace eng {

class NullAudioBackend : public AudioBackend {
  public:
    const char* name() const override { return "null"; }
    void Play(const OneShot& shot) override {
        (void)shot;
        ++plays_;
    }
    /// How many one-shots were asked for (they are not heard).
    int64_t plays() const { return plays_; }

  private:
    int64_t plays_ = 0;
};

}  // namespace eng
