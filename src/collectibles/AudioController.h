// AudioController: plays the blood sound on the first audio source of its object.
#pragma once

#include <vector>

#include "audio/AudioSource.h"
#include "core/Engine.h"

class AudioController : public eng::Component {
  public:
    /// Set in the scene.
    const eng::AudioClip* bloodSound = nullptr;
    /// Every AudioSource on this object, in component order; filled when first enabled.
    std::vector<eng::Ref<eng::AudioSource>> audioSources;

    /// One-shot of bloodSound at volume scale 1 on audioSources[0], over whatever it plays.
    void PlayBloodSound();

    void OnFirstEnable() override;
};
