// SdlMixerBackend: clips are converted to the device format on their first play and kept with
// the clip; the one-shots are mixed by the engine's own Mixer (its master limiter keeps the sum
// below full scale), which SDL_mixer calls on its audio thread through its music hook. SDL_mixer
// opens the device and converts formats; its own channels, which clip when they add up, stay
// unused.
#include "audio/SdlMixerBackend.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <fmt/format.h>

#include <atomic>
#include <cstring>
#include <mutex>
#include <vector>

#include "audio/Mixer.h"
#include "core/Log.h"

namespace eng {

namespace {
// Each successful device opening takes the next value, so no two backends of a run share a serial;
// converted clip data is looked up and stored under it.
std::atomic<uint64_t> gSerial{0};
}

/// What the audio thread and the game share: the mix, behind one lock.
struct SdlMixerBackend::Shared {
    std::mutex lock;
    audio::Mixer mixer;
    explicit Shared(const audio::Mixer::Settings& s) : mixer(s) {}
};

// A clip's samples in the device's format. The mixer holds a bare pointer into pcm, so pcm must
// not be resized once it has been played. The weak pointer lets a clip outlive the backend: with
// the device gone there is nothing left to stop.
struct SdlMixerBackend::Voice : AudioClip::BackendData {
    std::vector<int16_t> pcm;
    size_t frames = 0;
    std::weak_ptr<Shared> device;
    ~Voice() override {
        // The clip goes away while it may still play: its sound stops first.
        if (std::shared_ptr<Shared> d = device.lock()) {
            // Waits for a mix in progress to end. The pcm member is freed only after this body,
            // when no voice points at it any more.
            std::lock_guard<std::mutex> hold(d->lock);
            d->mixer.StopData(pcm.data());
        }
    }
};

namespace {

// Called on the audio thread for each output buffer. The length comes in bytes: 4096 bytes of
// stereo are 1024 frames. The lock is held for the whole buffer, so a call from the game may wait
// that long.
void SDLCALL MixHook(void* user, Uint8* stream, int bytes) {
    auto* shared = static_cast<std::shared_ptr<SdlMixerBackend::Shared>*>(user);
    audio::Mixer& mixer = (*shared)->mixer;
    std::lock_guard<std::mutex> hold((*shared)->lock);
    const size_t frames = static_cast<size_t>(bytes) / (sizeof(int16_t) * static_cast<size_t>(mixer.channels()));
    mixer.Mix(reinterpret_cast<int16_t*>(stream), frames);
}

}  // namespace

std::unique_ptr<SdlMixerBackend> SdlMixerBackend::Open(const Settings& s, std::string* error) {
    auto fail = [&](const char* what) -> std::unique_ptr<SdlMixerBackend> {
        if (error) *error = fmt::format("{}: {}", what, SDL_GetError());
        return nullptr;
    };
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return fail("SDL audio init failed");
    if (Mix_OpenAudio(s.frequency, AUDIO_S16SYS, 2, s.bufferFrames) != 0) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return fail("no audio device");
    }
    std::unique_ptr<SdlMixerBackend> b(new SdlMixerBackend());
    b->serial_ = ++gSerial;
    int channels = 0;
    // The rate and channel count the device really runs at may differ from those asked for; the
    // mixer and the clip conversion both use these.
    Mix_QuerySpec(&b->frequency_, &b->format_, &channels);
    b->outputChannels_ = channels;
    // MixHook writes int16_t samples straight into the device's stream, so no other format can be
    // served.
    if (b->format_ != AUDIO_S16SYS) {
        Mix_CloseAudio();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        if (error) *error = fmt::format("the device took format {:#x}, not 16-bit samples", b->format_);
        return nullptr;
    }
    // SDL_mixer's own channels stay unused; ours are the mixer's voices.
    Mix_AllocateChannels(0);
    b->mixChannels_ = std::max(1, s.channels);
    audio::Mixer::Settings mix;
    mix.sampleRate = b->frequency_;
    mix.channels = channels;
    mix.voices = b->mixChannels_;
    b->shared_ = std::make_shared<Shared>(mix);
    // The hook gets a plain pointer, so the shared pointer it reads sits on the heap at an address
    // that stays the same while the backend lives.
    b->hookData_ = std::make_unique<std::shared_ptr<Shared>>(b->shared_);
    // Comes last, because the audio thread may call the hook at once and needs the mixer complete.
    Mix_HookMusic(MixHook, b->hookData_.get());
    return b;
}

SdlMixerBackend::~SdlMixerBackend() {
    // The hook goes before the device closes, and the members it reads are destroyed only after
    // this body, so the audio thread never sees them gone.
    Mix_HookMusic(nullptr, nullptr);
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

// Returns the clip's data for this device, converting it on first use. On failure it warns and
// stores nothing, so the next play tries again. Runs without the lock, so a long conversion does
// not hold up the audio thread.
SdlMixerBackend::Voice* SdlMixerBackend::Prepare(const AudioClip& clip) {
    if (auto* v = static_cast<Voice*>(clip.backendData(serial_))) return v;
    auto voice = std::make_unique<Voice>();
    SDL_AudioCVT cvt;
    if (SDL_BuildAudioCVT(&cvt, AUDIO_S16SYS, Uint8(clip.channels()), clip.sampleRate(), format_,
                          Uint8(outputChannels_), frequency_) < 0) {
        log::Warning(fmt::format("Cannot convert clip '{}': {}", clip.name(), SDL_GetError()));
        return nullptr;
    }
    const size_t bytes = clip.samples().size() * sizeof(int16_t);
    // SDL converts in place, so the buffer must have room for the data at its largest, len_mult
    // times the input.
    std::vector<Uint8> buffer(bytes * size_t(std::max(cvt.len_mult, 1)));
    std::memcpy(buffer.data(), clip.samples().data(), bytes);
    cvt.buf = buffer.data();
    cvt.len = int(bytes);
    size_t converted = bytes;
    if (cvt.needed) {
        if (SDL_ConvertAudio(&cvt) < 0) {
            log::Warning(fmt::format("Cannot convert clip '{}': {}", clip.name(), SDL_GetError()));
            return nullptr;
        }
        converted = size_t(cvt.len_cvt);
    }
    voice->pcm.resize(converted / sizeof(int16_t));
    std::memcpy(voice->pcm.data(), buffer.data(), voice->pcm.size() * sizeof(int16_t));
    // For example, 1000 mono samples turned into stereo at the same rate give 2000 samples, which
    // are 1000 frames.
    voice->frames = voice->pcm.size() / size_t(std::max(1, outputChannels_));
    voice->device = shared_;
    // Taken before the move, which leaves `voice` empty; the clip owns the data from then on.
    Voice* raw = voice.get();
    clip.SetBackendData(serial_, std::move(voice));
    return raw;
}

void SdlMixerBackend::Play(const OneShot& shot) {
    if (shot.volume <= 0.0f) return;
    Voice* voice = Prepare(*shot.clip);
    if (!voice || voice->frames == 0) return;
    std::lock_guard<std::mutex> hold(shared_->lock);
    // The owner's address becomes the tag that StopSource looks for. A false return means an older
    // sound was cut to make room, which is counted.
    if (!shared_->mixer.Play(voice->pcm.data(), voice->frames, shot.volume, shot.owner)) ++steals_;
}

// The source serves only as an address to compare with the tags; nothing is read from it.
void SdlMixerBackend::StopSource(const AudioSource& source) {
    std::lock_guard<std::mutex> hold(shared_->lock);
    shared_->mixer.StopTag(&source);
}

void SdlMixerBackend::StopAll() {
    std::lock_guard<std::mutex> hold(shared_->lock);
    shared_->mixer.StopAll();
}

void SdlMixerBackend::PauseAll() {
    std::lock_guard<std::mutex> hold(shared_->lock);
    shared_->mixer.PauseAll();
}

void SdlMixerBackend::ResumeAll() {
    std::lock_guard<std::mutex> hold(shared_->lock);
    shared_->mixer.ResumeAll();
}

int SdlMixerBackend::PausedCount() const {
    std::lock_guard<std::mutex> hold(shared_->lock);
    return shared_->mixer.paused();
}

// Includes the held sounds, so PausedCount is a part of this number.
int SdlMixerBackend::PlayingCount() const {
    std::lock_guard<std::mutex> hold(shared_->lock);
    return shared_->mixer.playing();
}

}  // namespace eng
