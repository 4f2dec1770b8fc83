// AudioSource and AudioListener: thin components over the audio system.
#include "audio/AudioSource.h"

#include "audio/AudioListener.h"
#include "audio/AudioSystem.h"
#include "core/Log.h"

namespace eng {

void AudioSource::PlayOneShot(const AudioClip* clip, float volumeScale) const {
    if (!clip) {
        log::Warning(fmt::format("PlayOneShot on '{}' was given no clip.", gameObject().Path()));
        return;
    }
    if (!isActiveAndEnabled()) {
        log::Warning(
            fmt::format("Cannot play a disabled audio source on '{}'.", gameObject().Path()));
        return;
    }
    audio::System().PlayOneShot(*this, *clip, volumeScale);
}

void AudioSource::OnDestroy() {
    Engine* engine = Engine::TryCurrent();
    if (AudioSystem* s = engine ? engine->Get<AudioSystem>() : nullptr) s->StopSource(*this);
}

void AudioListener::OnEnable() {
    audio::System().SetListener(this);
}

void AudioListener::OnDisable() {
    // No lazy creation here: this also runs while the engine tears its scenes down.
    Engine* engine = Engine::TryCurrent();
    AudioSystem* s = engine ? engine->Get<AudioSystem>() : nullptr;
    if (s && s->listener() == this) s->SetListener(nullptr);
}

}  // namespace eng
