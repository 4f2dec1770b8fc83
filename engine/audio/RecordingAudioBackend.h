// A backend for tests and headless runs: keeps the latest one-shots with their time, source
// object, clip and volume. The record is bounded: past its capacity the older half is dropped
// (counted in dropped()), so a run of any length holds at most `capacity` plays.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "audio/AudioBackend.h"

namespace eng {

class RecordingAudioBackend : public AudioBackend {
  public:
    struct Played {
        double time;             ///< game time of the play, seconds
        Ref<GameObject> source;  ///< reads missing once the object is destroyed
        const AudioClip* clip;   ///< valid while the clip lives (asset clips: the engine's life)
        float volumeScale;       ///< as passed to PlayOneShot
        float volume;            ///< final volume (source, scale, master, mute, distance)
    };

    /// Keeps at most `capacity` plays (at least 2), room for all of them made now, so that
    /// recording never allocates.
    explicit RecordingAudioBackend(size_t capacity = 4096)
        : capacity_(std::max<size_t>(capacity, 2)) {
        played_.reserve(capacity_);
        stoppedSources_.reserve(capacity_);
    }

    const char* name() const override { return "recording"; }
    void Play(const OneShot& shot) override {
        MakeRoom(played_, dropped_);
        played_.push_back({shot.time, shot.source, shot.clip, shot.volumeScale, shot.volume});
    }
    void StopAll() override { ++stops_; }
    void PauseAll() override { ++pauses_; }
    void ResumeAll() override { ++resumes_; }
    void StopSource(const AudioSource& source) override {
        MakeRoom(stoppedSources_, droppedStops_);
        stoppedSources_.push_back(&source);
    }

    /// The latest plays, oldest first (at most capacity()).
    const std::vector<Played>& played() const { return played_; }
    /// Plays of the clip with this name (its asset path), among those kept.
    int CountOf(const std::string& clipName) const {
        int n = 0;
        for (const auto& p : played_) n += p.clip->name() == clipName;
        return n;
    }
    int stops() const { return stops_; }
    int pauses() const { return pauses_; }
    int resumes() const { return resumes_; }
    /// Sources whose sounds were stopped (identity only: they are usually destroyed by now).
    const std::vector<const AudioSource*>& stoppedSources() const { return stoppedSources_; }
    /// Forgets the plays and stopped sources kept so far (a new attempt starts a new record).
    void Clear() {
        played_.clear();
        stoppedSources_.clear();
    }
    size_t capacity() const { return capacity_; }
    /// Plays dropped to keep the record within its capacity.
    int64_t dropped() const { return dropped_; }
    /// Bytes the record holds on to, whatever it keeps now (its reserved room).
    size_t bytes() const {
        return played_.capacity() * sizeof(Played) +
               stoppedSources_.capacity() * sizeof(const AudioSource*);
    }

  private:
    template <class T>
    void MakeRoom(std::vector<T>& list, int64_t& dropped) {
        if (list.size() < capacity_) return;
        // Dropping half at once keeps the cost per play constant and allocates nothing.
        const size_t half = list.size() / 2;
        list.erase(list.begin(), list.begin() + static_cast<std::ptrdiff_t>(half));
        dropped += static_cast<int64_t>(half);
    }

    size_t capacity_;
    std::vector<Played> played_;
    int64_t dropped_ = 0;
    int stops_ = 0;
    int pauses_ = 0;
    int resumes_ = 0;
    std::vector<const AudioSource*> stoppedSources_;
    int64_t droppedStops_ = 0;
};

}  // namespace eng
