// SdlMixerBackend: clips are converted to the device format on their first play and kept
// with the clip, so later plays only pick a channel.
#include "audio/SdlMixerBackend.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <fmt/format.h>

#include <atomic>
#include <cstring>
#include <vector>

#include "core/Log.h"

namespace eng {

namespace {
// Open increments before reading, so the first device gets 1 and the header's default of 0 never
// belongs to an opened device.
std::atomic<uint64_t> gSerial{0};
}

// The chunk points into pcm instead of owning a copy, so pcm must not be resized once the chunk
// exists. The destructor body frees the chunk before the member pcm is destroyed.
struct SdlMixerBackend::Voice : AudioClip::BackendData {
    std::vector<Uint8> pcm;
    Mix_Chunk* chunk = nullptr;
    ~Voice() override {
        if (chunk) Mix_FreeChunk(chunk);  // halts any channel still playing it
    }
};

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
    // The device may open at another rate or channel count than asked for, so Prepare converts to
    // what this query reports.
    Mix_QuerySpec(&b->frequency_, &b->format_, &channels);
    b->outputChannels_ = channels;
    b->mixChannels_ = Mix_AllocateChannels(s.channels);
    // One slot per channel actually allocated; Play and StopSource index it by SDL_mixer's channel
    // number.
    b->channelOwner_.assign(size_t(b->mixChannels_), nullptr);
    return b;
}

SdlMixerBackend::~SdlMixerBackend() {
    Mix_HaltChannel(-1);
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

SdlMixerBackend::Voice* SdlMixerBackend::Prepare(const AudioClip& clip) {
    if (auto* v = static_cast<Voice*>(clip.backendData(serial_))) return v;
    auto voice = std::make_unique<Voice>();
    SDL_AudioCVT cvt;
    if (SDL_BuildAudioCVT(&cvt, AUDIO_S16SYS, Uint8(clip.channels()), clip.sampleRate(), format_,
                          Uint8(outputChannels_), frequency_) < 0) {
        log::Warning(fmt::format("Cannot convert clip '{}': {}", clip.name(), SDL_GetError()));
        return nullptr;
    }
    size_t bytes = clip.samples().size() * sizeof(int16_t);
    // SDL_ConvertAudio works in place and needs len * len_mult bytes: 1000 samples are 2000 bytes,
    // and a len_mult of 4 makes the buffer 8000.
    voice->pcm.resize(bytes * size_t(std::max(cvt.len_mult, 1)));
    std::memcpy(voice->pcm.data(), clip.samples().data(), bytes);
    cvt.buf = voice->pcm.data();
    cvt.len = int(bytes);
    if (cvt.needed) {
        if (SDL_ConvertAudio(&cvt) < 0) {
            log::Warning(fmt::format("Cannot convert clip '{}': {}", clip.name(), SDL_GetError()));
            return nullptr;
        }
        voice->pcm.resize(size_t(cvt.len_cvt));
    }
    voice->chunk = Mix_QuickLoad_RAW(voice->pcm.data(), Uint32(voice->pcm.size()));
    if (!voice->chunk) return nullptr;
    // Moving the unique_ptr leaves the Voice where it is, so this pointer stays good after the
    // clip takes ownership.
    Voice* raw = voice.get();
    clip.SetBackendData(serial_, std::move(voice));
    return raw;
}

void SdlMixerBackend::Play(const OneShot& shot) {
    // A silent shot leaves here so that it neither takes a channel nor steals one.
    if (shot.volume <= 0.0f) return;
    Voice* voice = Prepare(*shot.clip);
    if (!voice) return;
    int channel = Mix_GroupAvailable(-1);
    if (channel < 0) {
        channel = Mix_GroupOldest(-1);
        if (channel < 0) return;
        Mix_HaltChannel(channel);
        ++steals_;
    }
    // Overwriting the slot, even with null, keeps StopSource for the previous owner from cutting
    // this newer sound.
    channelOwner_[size_t(channel)] = shot.owner;
    // Rounds to the nearest of SDL_mixer's steps, 0 to 128: a volume of 0.3 gives 38.9, stored as
    // 38.
    Mix_Volume(channel, int(shot.volume * MIX_MAX_VOLUME + 0.5f));
    Mix_PlayChannel(channel, voice->chunk, 0);
}

void SdlMixerBackend::StopSource(const AudioSource& source) {
    for (size_t ch = 0; ch < channelOwner_.size(); ++ch) {
        if (channelOwner_[ch] != &source) continue;
        Mix_HaltChannel(int(ch));
        channelOwner_[ch] = nullptr;
    }
}

void SdlMixerBackend::StopAll() {
    Mix_HaltChannel(-1);
}

void SdlMixerBackend::PauseAll() {
    Mix_Pause(-1);
}

void SdlMixerBackend::ResumeAll() {
    Mix_Resume(-1);
}

int SdlMixerBackend::PausedCount() const {
    return Mix_Paused(-1);
}

int SdlMixerBackend::PlayingCount() const {
    // SDL_mixer counts paused channels as playing, so sounds held by PauseAll are included.
    return Mix_Playing(-1);
}

}  // namespace eng
