/*
 * Adds up the playing sounds one frame at a time, limits the sum and writes it as 16-bit samples.
 * Play puts a sound into one of a fixed set of slots; Mix sums the slots that are active and not
 * held, passes each frame through Limit and converts what comes out. Limit keeps its history in
 * ring buffers sharing one head index, so its output lags the input by window_ - 1 frames. Nothing
 * here locks, so callers on several threads must serialize their calls. RenderMix drives a mixer
 * of its own, offline.
 */
#include "audio/Mixer.h"

#include <algorithm>
#include <cmath>

namespace eng::audio {

Mixer::Mixer(const Settings& settings) : settings_(settings) {
    settings_.channels = std::max(1, settings_.channels);
    settings_.voices = std::max(1, settings_.voices);
    settings_.threshold = std::clamp(settings_.threshold, 0.01f, 1.0f);
    voices_.resize(static_cast<size_t>(settings_.voices));
    // The current frame counts as part of the window, hence the + 1: 0.0015 s at 44100 Hz rounds
    // to 66 frames, so the window is 67 and the delay 66.
    window_ = std::max<size_t>(1, static_cast<size_t>(std::lround(settings_.lookahead * settings_.sampleRate)) + 1);
    wanted_.assign(window_, 1.0f);
    held_.assign(window_, 1.0f);
    delayed_.assign(window_ * static_cast<size_t>(settings_.channels), 0.0f);
    frame_.assign(static_cast<size_t>(settings_.channels), 0.0f);
    const float releaseFrames = std::max(1.0f, settings_.release * static_cast<float>(settings_.sampleRate));
    // The share of the remaining distance to 1 that the gain regains per frame. With 0.08 s at
    // 44100 Hz that is 3528 frames, after which about 63% of the distance is made up.
    release_ = 1.0f - std::exp(-1.0f / releaseFrames);
}

// A null, empty or silent request (a NaN volume too) takes no slot and returns true, since nothing
// was cut. With no free slot the lowest serial, the oldest start, is overwritten; held sounds are
// still active, so they can be cut as well.
bool Mixer::Play(const int16_t* samples, size_t frames, float volume, const void* tag) {
    if (!samples || frames == 0 || !(volume > 0.0f)) return true;
    Voice* slot = nullptr;
    for (Voice& v : voices_)
        if (!v.active) {
            slot = &v;
            break;
        }
    const bool free = slot != nullptr;
    if (!slot) {
        slot = &voices_.front();
        for (Voice& v : voices_)
            if (v.started < slot->started) slot = &v;
    }
    *slot = {samples, frames, 0, std::min(volume, 1.0f), tag, ++serial_, true, false};
    return free;
}

// Only stops further reading of the samples: frames already in the limiter's delay still come out.
// A null tag matches the sounds that were started with a null tag.
void Mixer::StopTag(const void* tag) {
    for (Voice& v : voices_)
        if (v.active && v.tag == tag) v.active = false;
}

void Mixer::StopData(const int16_t* samples) {
    for (Voice& v : voices_)
        if (v.active && v.samples == samples) v.active = false;
}

void Mixer::StopAll() {
    for (Voice& v : voices_) v.active = false;
}

// A held voice stays active, so it keeps its slot and position and still counts in playing().
void Mixer::PauseAll() {
    for (Voice& v : voices_)
        if (v.active) v.held = true;
}

void Mixer::ResumeAll() {
    for (Voice& v : voices_) v.held = false;
}

int Mixer::playing() const {
    return static_cast<int>(std::count_if(voices_.begin(), voices_.end(), [](const Voice& v) { return v.active; }));
}

int Mixer::paused() const {
    return static_cast<int>(
        std::count_if(voices_.begin(), voices_.end(), [](const Voice& v) { return v.active && v.held; }));
}

// Takes the newest frame and replaces it with the oldest one in the delay, scaled. For a peak of
// 2.0 and a threshold of 0.891 the needed gain is 0.4455; as that value fills held_ frame by
// frame, the average slides from 1 down to it just as the peak leaves the delay.
float Mixer::Limit(std::vector<float>& frame) {
    // The gain this frame would need on its own.
    float peak = 0.0f;
    for (float s : frame) peak = std::max(peak, std::fabs(s));
    const float need = peak > settings_.threshold ? settings_.threshold / peak : 1.0f;
    wanted_[head_] = need;
    // The lowest gain any frame in the window needs, coming back up slowly after a peak (never
    // above what the window needs) ...
    float lowest = 1.0f;
    for (float g : wanted_) lowest = std::min(lowest, g);
    // A lower need takes effect at once, while the way back up is gradual and starts only when the
    // peak's entry has been overwritten in wanted_.
    last_ = std::min(lowest, last_ + (1.0f - last_) * release_);
    held_[head_] = last_;
    // ... and averaged over the window, so it moves without steps. Each value averaged is at
    // most the gain of the frame leaving the delay now, so that frame stays below threshold.
    float sum = 0.0f;
    for (float g : held_) sum += g;
    smoothed_ = std::min(1.0f, sum / static_cast<float>(window_));
    // The frame that comes out is the one that went in a window ago.
    const size_t channels = frame.size();
    float* slot = &delayed_[head_ * channels];
    const size_t oldest = (head_ + 1) % window_;
    const float* out = &delayed_[oldest * channels];
    for (size_t c = 0; c < channels; ++c) {
        const float incoming = frame[c];
        // With a window of one, out and slot are the same memory and still hold the previous
        // frame, so the incoming sample is used directly.
        frame[c] = (window_ == 1 ? incoming : out[c]) * smoothed_;
        slot[c] = incoming;
    }
    head_ = oldest;
    return smoothed_;
}

void Mixer::Mix(int16_t* out, size_t frames) {
    const size_t channels = static_cast<size_t>(settings_.channels);
    for (size_t f = 0; f < frames; ++f) {
        std::fill(frame_.begin(), frame_.end(), 0.0f);
        for (Voice& v : voices_) {
            if (!v.active || v.held) continue;
            const int16_t* s = v.samples + v.position * channels;
            for (size_t c = 0; c < channels; ++c) frame_[c] += v.volume * static_cast<float>(s[c]) / 32768.0f;
            // The slot is free as soon as the last frame is added, a little before that frame
            // leaves the delay.
            if (++v.position >= v.frames) v.active = false;
        }
        // Runs even when no voice plays, so the delay drains and the gain recovers during silence.
        Limit(frame_);
        for (size_t c = 0; c < channels; ++c) {
            const float scaled = std::round(frame_[c] * 32767.0f);
            out[f * channels + c] = static_cast<int16_t>(std::clamp(scaled, -32767.0f, 32767.0f));
        }
    }
}

// Plays that begin before `start` are left out whole, even if they would still be sounding then.
// With no plays left the result is a short silence.
std::vector<int16_t> RenderMix(const std::vector<MixInput>& plays, double start, int sampleRate) {
    // Each play resampled to stereo at the mix rate, as a device backend converts a clip once.
    struct Track {
        size_t at;
        std::vector<int16_t> samples;
        float volume;
    };
    std::vector<Track> tracks;
    size_t end = 0;
    for (const MixInput& p : plays) {
        if (!p.samples || p.frames == 0 || p.time < start || !(p.volume > 0.0f)) continue;
        const double step = static_cast<double>(p.sampleRate) / sampleRate;
        // A 22050 Hz clip mixed at 44100 Hz has a step of 0.5: twice the frames, each source frame
        // used twice.
        const size_t frames = static_cast<size_t>(static_cast<double>(p.frames) / step);
        Track t{static_cast<size_t>((p.time - start) * sampleRate), std::vector<int16_t>(frames * 2), p.volume};
        for (size_t i = 0; i < frames; ++i) {
            const size_t k = std::min(p.frames - 1, static_cast<size_t>(static_cast<double>(i) * step));
            const int16_t* s = p.samples + k * static_cast<size_t>(p.channels);
            t.samples[2 * i] = s[0];
            t.samples[2 * i + 1] = s[p.channels > 1 ? 1 : 0];
        }
        end = std::max(end, t.at + frames);
        tracks.push_back(std::move(t));
    }
    std::sort(tracks.begin(), tracks.end(), [](const Track& a, const Track& b) { return a.at < b.at; });
    Mixer::Settings settings;
    settings.sampleRate = sampleRate;
    // One voice per track at least, so no sound is cut however many overlap.
    settings.voices = std::max<int>(32, static_cast<int>(tracks.size()));
    Mixer mixer(settings);
    // A little longer than the last sound: the limiter's delay lets the end out.
    const size_t total = end + static_cast<size_t>(sampleRate / 100);
    std::vector<int16_t> out(total * 2);
    size_t next = 0, done = 0;
    // Alternates between mixing up to the next start and starting what is due, so each sound
    // begins on its exact frame. This relies on the tracks being sorted by start, and on the list
    // staying unchanged while the mixer points into its samples.
    while (done < total) {
        // Up to the next start, in one go.
        const size_t until = next < tracks.size() ? std::min(total, tracks[next].at) : total;
        if (until > done) {
            mixer.Mix(out.data() + done * 2, until - done);
            done = until;
        }
        while (next < tracks.size() && tracks[next].at <= done) {
            const Track& t = tracks[next++];
            mixer.Play(t.samples.data(), t.samples.size() / 2, t.volume, nullptr);
        }
    }
    return out;
}

}  // namespace eng::audio
