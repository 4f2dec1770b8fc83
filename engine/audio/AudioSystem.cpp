// AudioSystem: volume arithmetic, lazy creation, device fallback.
#include "audio/AudioSystem.h"

#include <algorithm>
#include <stdexcept>

#include "audio/AudioListener.h"
#include "audio/AudioSource.h"
#include "audio/NullAudioBackend.h"
#include "audio/SdlMixerBackend.h"
#include "core/GameObject.h"
#include "core/Log.h"

namespace eng {

AudioSystem::AudioSystem(std::unique_ptr<AudioBackend> backend) : backend_(std::move(backend)) {
    if (!backend_) backend_ = std::make_unique<NullAudioBackend>();
}

void AudioSystem::PlayOneShot(const AudioSource& source, const AudioClip& clip, float volumeScale) {
    // Either mute forces zero, which also skips the distance work below, but the shot still goes
    // to the backend.
    float volume = source.mute || muted_ ? 0.0f : source.volume * volumeScale * masterVolume_;
    if (source.spatialBlend > 0.0f && volume > 0.0f) {
        // With no listener there is no distance to measure, so a spatial source plays
        // unattenuated.
        if (AudioListener* l = listener_.get()) {
            float d = glm::length(source.transform().position() - l->transform().position());
            // The floor avoids dividing by zero when both distances are equal; the fade then
            // becomes a near-instant cut just past minDistance.
            float span = std::max(source.maxDistance - source.minDistance, 1e-4f);
            float heard = 1.0f - std::clamp((d - source.minDistance) / span, 0.0f, 1.0f);
            float blend = std::min(source.spatialBlend, 1.0f);
            // Mixes the flat and the faded level. With distances 1 and 50, a listener 25.5 away
            // gives heard 0.5; a blend of 0.5 then scales the volume by 0.75.
            volume *= 1.0f - blend + blend * heard;
        }
    }
    OneShot shot;
    Engine* engine = Engine::TryCurrent();
    shot.time = engine ? engine->time().time : 0.0;
    shot.source = &source.gameObject();
    shot.owner = &source;
    shot.clip = &clip;
    shot.volumeScale = volumeScale;
    // Source volume and scale are not limited before this point, so a loud product such as 1.0 x
    // 2.0 is cut to 1 here.
    shot.volume = std::clamp(volume, 0.0f, 1.0f);
    backend_->Play(shot);
}

void AudioSystem::SetMasterVolume(float volume) {
    masterVolume_ = std::clamp(volume, 0.0f, 1.0f);
}

void AudioSystem::SetMuted(bool muted) {
    // Stops sounds only on the change to muted, so repeated calls do nothing more. Unmuting does
    // not bring the stopped sounds back.
    if (muted && !muted_) backend_->StopAll();
    muted_ = muted;
}

void AudioSystem::PauseChanged(bool paused) {
    if (paused)
        backend_->PauseAll();
    else
        backend_->ResumeAll();
}

namespace audio {

AudioSystem& Install(Engine& engine, std::unique_ptr<AudioBackend> backend) {
    // A system made lazily by System() counts as installed too, so this must run before anything
    // asks for audio.
    if (engine.Get<AudioSystem>())
        throw std::logic_error("the audio system is already installed in this engine");
    AudioSystem& s = engine.AddSubsystem<AudioSystem>(std::move(backend));
    log::Info(fmt::format("Audio: {} backend.", s.backend().name()));
    return s;
}

AudioSystem& System() {
    Engine& engine = Engine::Current();
    if (auto* s = engine.Get<AudioSystem>()) return *s;
    return engine.AddSubsystem<AudioSystem>(std::make_unique<NullAudioBackend>());
}

std::unique_ptr<AudioBackend> OpenDeviceBackend() {
    std::string error;
    if (auto b = SdlMixerBackend::Open(SdlMixerBackend::Settings{}, &error)) return b;
    log::Info(fmt::format("Audio: {}; the game plays silently.", error));
    return std::make_unique<NullAudioBackend>();
}

void SetMuted(bool muted) {
    System().SetMuted(muted);
}
bool Muted() {
    return System().muted();
}
void SetMasterVolume(float volume) {
    System().SetMasterVolume(volume);
}

}  // namespace audio
}  // namespace eng
