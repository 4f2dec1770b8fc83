// Clip decoding: SDL for WAV (no device needed), stb_vorbis for OGG, the synthesizer for recipes.
// Files are read whole and safely first (regular files only, capped), then decoded in memory.
#include "audio/ClipLoader.h"

#include <SDL.h>
#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include "audio/SoundRecipe.h"
#include "core/Files.h"

#define STB_VORBIS_HEADER_ONLY
#include <stb/stb_vorbis.h>

namespace eng::audio {

namespace {

std::string Extension(const std::string& path) {
    auto slash = path.find_last_of('/');
    auto dot = path.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "";
    std::string ext = path.substr(dot + 1);
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return ext;
}

// A sound file's bytes, read safely; `what` starts the complaint ("cannot read WAV").
std::string ReadSoundFile(const std::string& path, const char* what,
                          size_t cap = files::kSoundCap) {
    std::string bytes, why;
    if (files::ReadFile(path, cap, bytes, &why) != files::ReadStatus::Ok)
        throw ClipError(fmt::format("{}: {}: {}", path, what, why));
    return bytes;
}

}  // namespace

std::shared_ptr<AudioClip> LoadClip(const std::string& path) {
    std::string ext = Extension(path);
    if (ext == "wav") return LoadWav(path);
    if (ext == "ogg") return LoadOgg(path);
    if (ext == "json") return LoadRecipe(path);
    throw ClipError(fmt::format("{}: not a sound file (expected .wav, .ogg or .json)", path));
}

std::shared_ptr<AudioClip> LoadWav(const std::string& path) {
    return DecodeWav(ReadSoundFile(path, "cannot read WAV"), path);
}

std::shared_ptr<AudioClip> DecodeWav(std::string_view bytes, const std::string& name) {
    SDL_AudioSpec spec;
    Uint8* data = nullptr;
    Uint32 size = 0;
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    if (!rw || !SDL_LoadWAV_RW(rw, 1, &spec, &data, &size))
        throw ClipError(fmt::format("{}: cannot read WAV: {}", name, SDL_GetError()));
    if (spec.channels < 1 || spec.channels > 2) {
        SDL_FreeWAV(data);
        throw ClipError(
            fmt::format("{}: {} channels; clips are mono or stereo", name, int(spec.channels)));
    }
    SDL_AudioCVT cvt;
    if (SDL_BuildAudioCVT(&cvt, spec.format, spec.channels, spec.freq, AUDIO_S16SYS, spec.channels,
                          spec.freq) < 0) {
        SDL_FreeWAV(data);
        throw ClipError(fmt::format("{}: unsupported sample format: {}", name, SDL_GetError()));
    }
    std::vector<Uint8> buf(size_t(size) * size_t(std::max(cvt.len_mult, 1)));
    std::memcpy(buf.data(), data, size);
    SDL_FreeWAV(data);
    cvt.buf = buf.data();
    cvt.len = int(size);
    if (cvt.needed && SDL_ConvertAudio(&cvt) < 0)
        throw ClipError(fmt::format("{}: conversion failed: {}", name, SDL_GetError()));
    size_t outBytes = cvt.needed ? size_t(cvt.len_cvt) : size_t(size);
    size_t frameBytes = sizeof(int16_t) * size_t(spec.channels);
    std::vector<int16_t> samples((outBytes / frameBytes) * size_t(spec.channels));
    std::memcpy(samples.data(), buf.data(), samples.size() * sizeof(int16_t));
    return std::make_shared<AudioClip>(name, spec.freq, spec.channels, std::move(samples));
}

std::shared_ptr<AudioClip> LoadOgg(const std::string& path) {
    return DecodeOgg(ReadSoundFile(path, "cannot read Ogg Vorbis"), path);
}

std::shared_ptr<AudioClip> DecodeOgg(std::string_view bytes, const std::string& name) {
    int channels = 0, rate = 0;
    short* out = nullptr;
    int frames = stb_vorbis_decode_memory(reinterpret_cast<const unsigned char*>(bytes.data()),
                                          static_cast<int>(bytes.size()), &channels, &rate, &out);
    if (frames < 0 || !out) throw ClipError(fmt::format("{}: cannot read Ogg Vorbis", name));
    if (channels < 1 || channels > 2) {
        std::free(out);
        throw ClipError(fmt::format("{}: {} channels; clips are mono or stereo", name, channels));
    }
    std::vector<int16_t> samples(out, out + size_t(frames) * size_t(channels));
    std::free(out);
    return std::make_shared<AudioClip>(name, rate, channels, std::move(samples));
}

void SaveWav(const AudioClip& clip, const std::string& path) {
    std::ofstream f(path, std::ios::binary);
    auto u32 = [&](uint32_t v) {
        const unsigned char b[4] = {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16),
                                    uint8_t(v >> 24)};
        f.write(reinterpret_cast<const char*>(b), 4);
    };
    auto u16 = [&](uint16_t v) {
        const unsigned char b[2] = {uint8_t(v), uint8_t(v >> 8)};
        f.write(reinterpret_cast<const char*>(b), 2);
    };
    const uint32_t dataBytes = uint32_t(clip.samples().size() * 2);
    const uint16_t channels = uint16_t(clip.channels());
    const uint32_t rate = uint32_t(clip.sampleRate());
    f.write("RIFF", 4);
    u32(36 + dataBytes);
    f.write("WAVEfmt ", 8);
    u32(16);
    u16(1);  // PCM
    u16(channels);
    u32(rate);
    u32(rate * channels * 2);
    u16(uint16_t(channels * 2));
    u16(16);
    f.write("data", 4);
    u32(dataBytes);
    for (int16_t s : clip.samples()) u16(uint16_t(s));  // little-endian whatever the host
    if (!f.flush())
        throw ClipError(fmt::format("{}: cannot write: {}", path, std::strerror(errno)));
}

std::shared_ptr<AudioClip> LoadRecipe(const std::string& path) {
    return SynthesizeRecipe(ReadSoundFile(path, "cannot open", files::kContentCap), path);
}

}  // namespace eng::audio
