// The audio system: the engine's sound service. It turns a source's one-shot into one final
// volume (source volume, scale, master volume, mute, distance to the listener) and hands it
// to its backend. Made lazily with the silent null backend, or installed by the app with a
// device backend (audio::OpenDeviceBackend falls back to null when no device opens).
#pragma once

#include <memory>

#include "audio/AudioBackend.h"
#include "audio/AudioListener.h"
#include "core/Engine.h"

namespace eng {

class AudioSource;

class AudioSystem : public Subsystem {
  public:
    explicit AudioSystem(std::unique_ptr<AudioBackend> backend);

    AudioBackend& backend() { return *backend_; }
    /// The backend as T, or null when it is another kind.
    template <class T>
    T* backendAs() {
        return dynamic_cast<T*>(backend_.get());
    }

    /// Plays `clip` once from `source`; overlaps whatever the source already plays.
    /// Allocates nothing once the clip has played once.
    void PlayOneShot(const AudioSource& source, const AudioClip& clip, float volumeScale);
    /// Stops what `source` plays (a destroyed source falls silent; others play on).
    void StopSource(const AudioSource& source) { backend_->StopSource(source); }

    /// 0..1, multiplies every sound.
    float masterVolume() const { return masterVolume_; }
    void SetMasterVolume(float volume);
    /// Muted: one-shots still reach the backend, at volume 0; muting stops what plays.
    bool muted() const { return muted_; }
    void SetMuted(bool muted);

    /// The engine paused: what plays now is held until it resumes. Sounds started while
    /// paused (a pause menu's clicks) play at once.
    void PauseChanged(bool paused) override;

    /// The listener distances are measured from (the last enabled one).
    AudioListener* listener() const { return listener_.get(); }
    void SetListener(AudioListener* listener) { listener_ = listener; }

  private:
    std::unique_ptr<AudioBackend> backend_;
    float masterVolume_ = 1.0f;
    bool muted_ = false;
    Ref<AudioListener> listener_;
};

namespace audio {

/// Installs the audio system with this backend (before the first sound).
AudioSystem& Install(Engine& engine, std::unique_ptr<AudioBackend> backend);
/// The current engine's audio system; made with the null backend if none was installed.
AudioSystem& System();
/// The SDL_mixer backend, or the null backend (logged) when no device opens.
std::unique_ptr<AudioBackend> OpenDeviceBackend();

void SetMuted(bool muted);
bool Muted();
void SetMasterVolume(float volume);

}  // namespace audio
}  // namespace eng
