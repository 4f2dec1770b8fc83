// The SDL_mixer backend on SDL's dummy driver (no sound card needed), and the silent fallback
// when no device opens.
#include "audio/SdlMixerBackend.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include "AllocCounter.h"
#include "audio/AudioSource.h"
#include "audio/AudioSystem.h"
#include "audio/NullAudioBackend.h"
#include "core/TestWorld.h"

using namespace eng;

namespace {

// Sets an environment variable for one scope.
class ScopedEnv {
  public:
    // The old value is copied into a string, because the pointer from getenv may stop being valid
    // once the variable is set again.
    ScopedEnv(const char* name, const char* value) : name_(name) {
        if (const char* old = getenv(name)) old_ = old, had_ = true;
        setenv(name, value, 1);
    }
    // Puts the old value back, or removes the variable if there was none, so the driver chosen by
    // one test does not reach the next.
    ~ScopedEnv() {
        if (had_)
            setenv(name_, old_.c_str(), 1);
        else
            unsetenv(name_);
    }

  private:
    // Only the pointer is kept, so the name must outlive the object; string literals do.
    const char* name_;
    std::string old_;
    // Tells a variable that was not set from one that was set to an empty text.
    bool had_ = false;
};

// A sawtooth that climbs from -10000 to 9600 in 50 samples, well inside the 16-bit range; at the
// default rate that is 22050 / 50 = 441 cycles per second.
ClipRef Tone(float seconds, int rate = 22050) {
    std::vector<int16_t> s(size_t(seconds * rate));
    for (size_t i = 0; i < s.size(); ++i) s[i] = int16_t((i % 50) * 400 - 10000);
    return std::make_shared<AudioClip>("tone", rate, 1, std::move(s));
}

// The shot carries a raw clip pointer, so the caller's reference must stay alive while the shot is
// in use.
OneShot Shot(const ClipRef& clip, float volume = 1.0f) {
    OneShot s;
    s.clip = clip.get();
    s.volume = volume;
    return s;
}

TEST(SdlMixerBackend, PlaysOverlappingSoundsAndStealsTheOldestWhenFull) {
    // Declared before the backend and so destroyed after it; the variable stays set for as long as
    // the device is open.
    ScopedEnv driver("SDL_AUDIODRIVER", "dummy");
    std::string error;
    SdlMixerBackend::Settings settings;
    settings.channels = 4;
    auto b = SdlMixerBackend::Open(settings, &error);
    ASSERT_TRUE(b) << error;
    EXPECT_GT(b->deviceFrequency(), 0);
    EXPECT_EQ(b->mixChannels(), 4);

    ClipRef longClip = Tone(5.0f);  // resampled to the device rate on its first play
    b->Play(Shot(longClip));
    b->Play(Shot(longClip, 0.5f));
    EXPECT_EQ(b->PlayingCount(), 2);
    b->Play(Shot(longClip, 0.0f));  // silent plays take no channel
    EXPECT_EQ(b->PlayingCount(), 2);
    // Two sounds already play on four channels. Of these six, two take the free channels and four
    // each replace a sound, which gives the four steals below.
    for (int i = 0; i < 6; ++i) b->Play(Shot(longClip));
    EXPECT_EQ(b->PlayingCount(), 4);  // full: the newest replaced the oldest
    EXPECT_EQ(b->steals(), 4);

    mh::AllocCounter count;
    // All channels are busy, so each of these plays takes the stealing path, and the clip was
    // already converted on its first play. Neither may allocate.
    for (int i = 0; i < 100; ++i) b->Play(Shot(longClip, 0.3f));
    EXPECT_EQ(count.allocations(), 0u);

    b->StopAll();
    EXPECT_EQ(b->PlayingCount(), 0);

    // A clip released while it plays stops cleanly.
    ClipRef shortLived = Tone(5.0f);
    b->Play(Shot(shortLived));
    EXPECT_EQ(b->PlayingCount(), 1);
    // This drops the only reference, so the clip is destroyed in the middle of playing. The
    // backend must have let go of its samples by then, which shows as a count of 0.
    shortLived.reset();
    EXPECT_EQ(b->PlayingCount(), 0);
}

TEST(SdlMixerBackend, PausingHoldsWhatPlaysAndLetsNewSoundsThrough) {
    ScopedEnv driver("SDL_AUDIODRIVER", "dummy");
    auto b = SdlMixerBackend::Open();
    ASSERT_TRUE(b);
    ClipRef clip = Tone(5.0f);
    b->Play(Shot(clip));
    b->Play(Shot(clip));
    b->PauseAll();
    EXPECT_EQ(b->PausedCount(), 2);
    b->Play(Shot(clip));  // a pause menu's click
    // Held sounds still count as playing: two paused and one new make three.
    EXPECT_EQ(b->PlayingCount(), 3);
    EXPECT_EQ(b->PausedCount(), 2);
    b->ResumeAll();
    EXPECT_EQ(b->PausedCount(), 0);
    EXPECT_EQ(b->PlayingCount(), 3);
}

TEST(SdlMixerBackend, ClipsPreparedForAnEarlierDeviceAreRemadeForTheNext) {
    ScopedEnv driver("SDL_AUDIODRIVER", "dummy");
    // The clip lives outside the loop while the backend closes at the end of each round, so the
    // second device meets a clip that was prepared for the first.
    ClipRef clip = Tone(2.0f);
    for (int round = 0; round < 2; ++round) {
        auto b = SdlMixerBackend::Open();
        ASSERT_TRUE(b);
        b->Play(Shot(clip));
        EXPECT_EQ(b->PlayingCount(), 1);
    }
}

TEST(SdlMixerBackend, WithoutADeviceTheGameCarriesOnSilently) {
    ScopedEnv driver("SDL_AUDIODRIVER", "no_such_driver");
    std::string error;
    // An unknown driver makes the open fail; it returns nothing and leaves the reason in the error
    // text.
    EXPECT_FALSE(SdlMixerBackend::Open(SdlMixerBackend::Settings{}, &error));
    EXPECT_FALSE(error.empty());

    TestWorld w;
    AudioSystem& s = audio::Install(w.engine(), audio::OpenDeviceBackend());
    // The device opener does not hand the failure on to the game: it logs one line and gives back
    // the null backend, which goes on counting plays.
    ASSERT_NE(s.backendAs<NullAudioBackend>(), nullptr);
    EXPECT_EQ(w.LogCount("the game plays silently"), 1);
    auto* src = w.Create("S").AddComponent<AudioSource>();
    src->PlayOneShot(Tone(0.1f));
    w.Step(2);
    EXPECT_EQ(s.backendAs<NullAudioBackend>()->plays(), 1);
}

TEST(SdlMixerBackend, InstalledAsTheDeviceBackendInAnEngine) {
    ScopedEnv driver("SDL_AUDIODRIVER", "dummy");
    TestWorld w;
    AudioSystem& s = audio::Install(w.engine(), audio::OpenDeviceBackend());
    ASSERT_NE(s.backendAs<SdlMixerBackend>(), nullptr);
    auto* src = w.Create("S").AddComponent<AudioSource>();
    ClipRef clip = Tone(3.0f);
    src->PlayOneShot(clip);
    src->PlayOneShot(clip, 0.5f);
    EXPECT_EQ(s.backend().PlayingCount(), 2);
    GameObject& other = w.Create("Other");
    other.AddComponent<AudioSource>()->PlayOneShot(clip);
    EXPECT_EQ(s.backend().PlayingCount(), 3);
    Destroy(other);
    w.Step();
    EXPECT_EQ(s.backend().PlayingCount(), 2);  // only the destroyed source's sound stopped
    audio::SetMuted(true);
    EXPECT_EQ(s.backend().PlayingCount(), 0);
    // A play while muted has volume 0, and silent plays take no channel, so the count stays at 0.
    src->PlayOneShot(clip);
    EXPECT_EQ(s.backend().PlayingCount(), 0);
}

}  // namespace
