// A backend for tests: keeps every one-shot with its time, source object, clip and volume.
#pragma once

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

    /// Room for `capacity` plays before the record grows (plays allocate nothing until then).
    explicit RecordingAudioBackend(size_t capacity = 4096) { played_.reserve(capacity); }

    const char* name() const override { return "recording"; }
    void Play(const OneShot& shot) override {
        played_.push_back({shot.time, shot.source, shot.clip, shot.volumeScale, shot.volume});
    }
    void StopAll() override { ++stops_; }
    void PauseAll() override { ++pauses_; }
    void ResumeAll() override { ++resumes_; }
    void StopSource(const AudioSource& source) override { stoppedSources_.push_back(&source); }

    const std::vector<Played>& played() const { return played_; }
    /// Plays of the clip with this name (its asset path).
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
    void Clear() { played_.clear(); }

  private:
    std::vector<Played> played_;
    int stops_ = 0;
    int pauses_ = 0;
    int resumes_ = 0;
    std::vector<const AudioSource*> stoppedSources_;
};

}  // namespace eng
