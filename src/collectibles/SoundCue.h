// A sound that scene events play: a 3D button's press, a UI button's click.
#pragma once

#include "core/Engine.h"

namespace eng {
class AudioClip;
}

class SoundCue : public eng::Component {
  public:
    const eng::AudioClip* clip = nullptr;
    /// 0 to 1, scales the clip on the object's AudioSource.
    float volume = 1.0f;

    /// Plays the clip once on the first AudioSource of this object.
    void Play();
};
