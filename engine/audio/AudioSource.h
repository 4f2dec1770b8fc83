// AudioSource: a component that plays clips. One-shots overlap; the source's volume scales
// each of them at the moment it starts.
#pragma once

#include "audio/AudioClip.h"
#include "core/Component.h"

namespace eng {

class AudioSource : public Component {
  public:
    /// 0..1, multiplies every one-shot of this source.
    float volume = 1.0f;
    /// A muted source plays at volume 0.
    bool mute = false;
    /// 0: heard the same everywhere (UI, effects); 1: fades with distance to the listener.
    float spatialBlend = 0.0f;
    /// World units: full volume up to minDistance, silent from maxDistance (linear between).
    float minDistance = 1.0f;
    float maxDistance = 50.0f;

    /// Plays the clip once at volume x volumeScale, over whatever this source already plays.
    /// A missing clip, or a disabled source or inactive object, logs a warning and plays nothing.
    /// Clip fields of components are `const AudioClip*` (assets live as long as the engine).
    void PlayOneShot(const AudioClip* clip, float volumeScale = 1.0f) const;
    void PlayOneShot(const ClipRef& clip, float volumeScale = 1.0f) const {
        PlayOneShot(clip.get(), volumeScale);
    }

    /// Its sounds stop with it (a scene load ends the old scene's sounds this way).
    void OnDestroy() override;
};

}  // namespace eng
