// The output side of the audio system: a backend plays one-shots the system has already
// mixed down to one volume. Backends: SdlMixerBackend (a real device), NullAudioBackend
// (no device: silence), RecordingAudioBackend (tests read what was played).
#pragma once

#include <cstdint>
#include <memory>

#include "audio/AudioClip.h"
#include "core/Handle.h"

namespace eng {

class GameObject;
class AudioSource;

/// One play request, as the backend receives it.
struct OneShot {
    double time = 0;                     ///< game time of the request, seconds
    Ref<GameObject> source;              ///< the object of the playing AudioSource (may be missing)
    const AudioSource* owner = nullptr;  ///< identity only: StopSource matches on it
    const AudioClip* clip = nullptr;     ///< never null
    float volumeScale = 1;               ///< as passed to PlayOneShot
    float volume = 1;                    ///< final 0..1: source volume x scale x master x distance
};

class AudioBackend {
  public:
    virtual ~AudioBackend() = default;
    virtual const char* name() const = 0;
    /// Starts the clip; overlapping plays mix. Must not allocate once the clip has played once.
    virtual void Play(const OneShot& shot) = 0;
    /// Stops everything playing (mute).
    virtual void StopAll() {}
    /// Holds every sound playing now where it is (the game paused); later plays start as usual.
    virtual void PauseAll() {}
    /// Lets the sounds held by PauseAll play on.
    virtual void ResumeAll() {}
    /// Stops the sounds a source started (it is being destroyed).
    virtual void StopSource(const AudioSource& source) { (void)source; }
    /// Sounds audible right now (0 for backends without output).
    virtual int PlayingCount() const { return 0; }
};

}  // namespace eng
