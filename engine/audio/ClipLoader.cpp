// Clip decoding: SDL for WAV (no device needed), libvorbisfile for OGG, the synthesizer for
// recipes.
// Files are read whole and safely first (regular files only, capped), then decoded in memory.
#include "audio/ClipLoader.h"

#include <SDL.h>
#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>

#include "audio/SoundRecipe.h"
#include "core/Files.h"

#ifdef MH_HAVE_VORBISFILE
#include <vorbis/vorbisfile.h>
#endif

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

/// Ten minutes of 48 kHz stereo: far beyond any clip of the game.
constexpr size_t kMaxClipSamples = size_t(48000) * 2 * 600;

void CheckRate(unsigned rate, const std::string& name) {
    if (rate < 1000 || rate > 384000)
        throw ClipError(fmt::format("{}: a sample rate of {} Hz; clips play at 1000 to 384000 Hz",
                                    name, rate));
}

// The decoder sizes its buffers by the lengths chunks claim, before it reads them: a small file
// claiming gigabytes would have it ask for them. Every chunk must fit in the file.
void CheckRiffChunks(std::string_view bytes, const std::string& name) {
    auto u32 = [&](size_t at) {
        const auto* p = reinterpret_cast<const unsigned char*>(bytes.data() + at);
        return uint64_t(p[0]) | (uint64_t(p[1]) << 8) | (uint64_t(p[2]) << 16) | (uint64_t(p[3]) << 24);
    };
    if (bytes.size() < 12 || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(8, 4, "WAVE") != 0)
        throw ClipError(fmt::format("{}: cannot read WAV: not a RIFF WAVE file", name));
    size_t at = 12;
    while (bytes.size() - at >= 8) {
        const uint64_t length = u32(at + 4);
        if (length > bytes.size() - at - 8)
            throw ClipError(fmt::format(
                "{}: cannot read WAV: a chunk claims {} bytes, more than the file holds", name,
                length));
        at += 8 + static_cast<size_t>(length) + (length & 1);  // chunks are padded to even sizes
        if (at > bytes.size()) break;  // a last pad byte left out: tolerated
    }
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
    CheckRiffChunks(bytes, name);
    SDL_AudioSpec spec;
    Uint8* data = nullptr;
    Uint32 size = 0;
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    if (!rw || !SDL_LoadWAV_RW(rw, 1, &spec, &data, &size))
        throw ClipError(fmt::format("{}: cannot read WAV: {}", name, SDL_GetError()));
    // SDL's buffer goes back to SDL whichever way this ends.
    struct Freer {
        Uint8* data;
        ~Freer() { SDL_FreeWAV(data); }
    } freer{data};
    if (spec.channels < 1 || spec.channels > 2)
        throw ClipError(
            fmt::format("{}: {} channels; clips are mono or stereo", name, int(spec.channels)));
    CheckRate(static_cast<unsigned>(std::max(spec.freq, 0)), name);
    SDL_AudioCVT cvt;
    if (SDL_BuildAudioCVT(&cvt, spec.format, spec.channels, spec.freq, AUDIO_S16SYS, spec.channels,
                          spec.freq) < 0)
        throw ClipError(fmt::format("{}: unsupported sample format: {}", name, SDL_GetError()));
    if (size == 0)
        return std::make_shared<AudioClip>(name, spec.freq, spec.channels, std::vector<int16_t>{});
    std::vector<Uint8> buf(size_t(size) * size_t(std::max(cvt.len_mult, 1)));
    std::memcpy(buf.data(), data, size);
    cvt.buf = buf.data();
    cvt.len = int(size);
    if (cvt.needed && SDL_ConvertAudio(&cvt) < 0)
        throw ClipError(fmt::format("{}: conversion failed: {}", name, SDL_GetError()));
    size_t outBytes = cvt.needed ? size_t(cvt.len_cvt) : size_t(size);
    size_t frameBytes = sizeof(int16_t) * size_t(spec.channels);
    std::vector<int16_t> samples((outBytes / frameBytes) * size_t(spec.channels));
    if (!samples.empty()) std::memcpy(samples.data(), buf.data(), samples.size() * sizeof(int16_t));
    return std::make_shared<AudioClip>(name, spec.freq, spec.channels, std::move(samples));
}

std::shared_ptr<AudioClip> LoadOgg(const std::string& path) {
    return DecodeOgg(ReadSoundFile(path, "cannot read Ogg Vorbis"), path);
}

#ifndef MH_HAVE_VORBISFILE
std::shared_ptr<AudioClip> DecodeOgg(std::string_view, const std::string& name) {
    throw ClipError(fmt::format("{}: cannot read Ogg Vorbis: this build has no Ogg decoder", name));
}
#else
std::shared_ptr<AudioClip> DecodeOgg(std::string_view bytes, const std::string& name) {
    // The reference decoder, reading from memory; the decoded length is capped so that a small
    // hostile file cannot unpack into hours of sound.
    struct Source {
        std::string_view bytes;
        size_t at = 0;
    } source{bytes};
    ov_callbacks callbacks{};
    callbacks.read_func = [](void* out, size_t size, size_t count, void* data) -> size_t {
        auto* src = static_cast<Source*>(data);
        if (size == 0) return 0;
        const size_t n = std::min(size * count, src->bytes.size() - src->at);
        if (n == 0) return 0;  // an empty input has no data pointer to copy from
        std::memcpy(out, src->bytes.data() + src->at, n);
        src->at += n;
        return n / size;
    };
    OggVorbis_File file;
    if (ov_open_callbacks(&source, &file, nullptr, 0, callbacks) != 0)
        throw ClipError(fmt::format("{}: cannot read Ogg Vorbis", name));
    struct Closer {
        OggVorbis_File* f;
        ~Closer() { ov_clear(f); }
    } closer{&file};
    const vorbis_info* info = ov_info(&file, -1);
    const int channels = info ? info->channels : 0;
    if (channels < 1 || channels > 2)
        throw ClipError(fmt::format("{}: {} channels; clips are mono or stereo", name, channels));
    CheckRate(info->rate > 0 ? static_cast<unsigned>(std::min<long>(info->rate, 1 << 30)) : 0, name);
    std::vector<int16_t> samples;
    char chunk[16384];
    for (;;) {
        int section = 0;
        const long got = ov_read(&file, chunk, sizeof chunk, /*bigendian=*/0, /*word=*/2,
                                 /*signed=*/1, &section);
        if (got == OV_HOLE) continue;  // a gap in the stream: decoding goes on after it
        if (got < 0) throw ClipError(fmt::format("{}: damaged Ogg Vorbis data", name));
        if (got == 0) break;
        const size_t count = static_cast<size_t>(got) / sizeof(int16_t);
        if (samples.size() + count > kMaxClipSamples)
            throw ClipError(fmt::format("{}: longer than a clip may be", name));
        const size_t at = samples.size();
        samples.resize(at + count);
        std::memcpy(samples.data() + at, chunk, count * sizeof(int16_t));
    }
    return std::make_shared<AudioClip>(name, static_cast<int>(info->rate), channels,
                                       std::move(samples));
}
#endif

void SaveWav(const AudioClip& clip, const std::string& path) {
    // Built in memory, then written beside the target and renamed over it.
    std::string f;
    auto u32 = [&](uint32_t v) {
        const char b[4] = {char(uint8_t(v)), char(uint8_t(v >> 8)), char(uint8_t(v >> 16)),
                           char(uint8_t(v >> 24))};
        f.append(b, 4);
    };
    auto u16 = [&](uint16_t v) {
        const char b[2] = {char(uint8_t(v)), char(uint8_t(v >> 8))};
        f.append(b, 2);
    };
    const uint32_t dataBytes = uint32_t(clip.samples().size() * 2);
    const uint16_t channels = uint16_t(clip.channels());
    const uint32_t rate = uint32_t(clip.sampleRate());
    f.append("RIFF", 4);
    u32(36 + dataBytes);
    f.append("WAVEfmt ", 8);
    u32(16);
    u16(1);  // PCM
    u16(channels);
    u32(rate);
    u32(rate * channels * 2);
    u16(uint16_t(channels * 2));
    u16(16);
    f.append("data", 4);
    u32(dataBytes);
    for (int16_t s : clip.samples()) u16(uint16_t(s));  // little-endian whatever the host
    std::string error;
    if (!files::WriteFileAtomic(path, f, &error)) throw ClipError(fmt::format("{}: {}", path, error));
}

std::shared_ptr<AudioClip> LoadRecipe(const std::string& path) {
    return SynthesizeRecipe(ReadSoundFile(path, "cannot open", files::kContentCap), path);
}

}  // namespace eng::audio
