// AudioSource through the recording backend: overlapping one-shots with their volumes, mute,
// master volume, distance, and no allocation per play.
#include "audio/AudioSource.h"

#include <gtest/gtest.h>

#include "AllocCounter.h"
#include "audio/AudioListener.h"
#include "audio/AudioSystem.h"
#include "audio/NullAudioBackend.h"
#include "audio/RecordingAudioBackend.h"
#include "core/Scene.h"
#include "core/TestWorld.h"

using namespace eng;

namespace {

// A tenth of a second of mono sound, 4410 samples at 44100 Hz. Each call makes a separate clip,
// even for the same name.
ClipRef MakeClip(const std::string& name) {
    return std::make_shared<AudioClip>(name, 44100, 1, std::vector<int16_t>(4410, 100));
}

// Each test gets its own world with a recording backend, so plays can be checked as data without a
// sound device.
class AudioSourceTest : public ::testing::Test {
  protected:
    AudioSourceTest() {
        auto backend = std::make_unique<RecordingAudioBackend>();
        // The raw pointer has to be taken before the move, which hands ownership to the audio
        // system and leaves backend empty.
        rec = backend.get();
        system = &audio::Install(w.engine(), std::move(backend));
    }

    TestWorld w;
    RecordingAudioBackend* rec;
    AudioSystem* system;
    ClipRef coin = MakeClip("coin");
    ClipRef splat = MakeClip("splat");
};

TEST_F(AudioSourceTest, OneShotsOverlapAndKeepTheirVolumes) {
    GameObject& controller = w.Create("GameController");
    auto* first = controller.AddComponent<AudioSource>();
    auto* second = controller.AddComponent<AudioSource>();
    second->volume = 0.5f;
    GameObject& panel = w.Create("Panel");
    auto* panelSource = panel.AddComponent<AudioSource>();

    w.Step(3);
    // The clock is read after three steps so that the start time is not zero; the last play comes
    // six steps of 1/60 s later, at t0 + 0.1.
    double t0 = w.engine().time().time;
    first->PlayOneShot(coin);
    first->PlayOneShot(coin, 0.7f);  // the same source, the same frame: both sound
    second->PlayOneShot(splat, 0.8f);
    w.Step(6);
    panelSource->PlayOneShot(coin, 0.25f);

    const auto& p = rec->played();
    ASSERT_EQ(p.size(), 4u);
    struct Row {
        GameObject* source;
        const ClipRef& clip;
        float scale, volume;
        double time;
    };
    // Rows follow the order of the calls. The volume is the source's own times the scale of the
    // play, so the splat at 0.8 on a source at 0.5 gives 0.4, while volumeScale keeps the 0.8.
    const Row expected[] = {
        {&controller, coin, 1.0f, 1.0f, t0},
        {&controller, coin, 0.7f, 0.7f, t0},
        {&controller, splat, 0.8f, 0.4f, t0},
        {&panel, coin, 0.25f, 0.25f, t0 + 6.0 / 60.0},
    };
    for (size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(p[i].source.get(), expected[i].source);
        EXPECT_EQ(p[i].clip, expected[i].clip.get());
        EXPECT_FLOAT_EQ(p[i].volumeScale, expected[i].scale);
        EXPECT_FLOAT_EQ(p[i].volume, expected[i].volume);
        EXPECT_NEAR(p[i].time, expected[i].time, 1e-6);
    }
    // With t0 at zero the time column could not tell a real time stamp from an unset one.
    EXPECT_GT(t0, 0.0);
    EXPECT_EQ(rec->CountOf("coin"), 3);

    // The record outlives the objects; their handles then read missing.
    Destroy(panel);
    // The step lets the destruction take effect before the handle is read. The clip can still be
    // read because the fixture holds a reference to it.
    w.Step();
    EXPECT_FALSE(p[3].source);
    EXPECT_EQ(p[3].clip->name(), "coin");
}

TEST_F(AudioSourceTest, MasterVolumeAndMuteApplyToEveryPlay) {
    auto* src = w.Create("S").AddComponent<AudioSource>();
    src->volume = 0.8f;
    struct Case {
        float master;
        bool systemMuted, sourceMuted;
        float scale, expected;
    };
    const Case cases[] = {
        {1.0f, false, false, 1.0f, 0.8f}, {0.5f, false, false, 1.0f, 0.4f},
        {0.5f, false, false, 0.5f, 0.2f}, {1.0f, true, false, 1.0f, 0.0f},
        {1.0f, false, true, 1.0f, 0.0f},  {1.0f, false, false, 3.0f, 1.0f},  // clamped
        {2.0f, false, false, 1.0f, 0.8f},                                    // master clamps to 1
    };
    for (const Case& c : cases) {
        // Master volume, system mute and source mute are set anew for each case because they
        // persist from one play to the next.
        audio::SetMasterVolume(c.master);
        audio::SetMuted(c.systemMuted);
        src->mute = c.sourceMuted;
        src->PlayOneShot(coin, c.scale);
        EXPECT_FLOAT_EQ(rec->played().back().volume, c.expected)
            << c.master << " " << c.systemMuted << " " << c.sourceMuted << " " << c.scale;
    }
    // Muted plays are recorded too, at volume 0, so there is one record for each case.
    EXPECT_EQ(rec->played().size(), std::size(cases));
}

// Only the change from unmuted to muted stops the sounds. Repeating the call or unmuting adds no
// further stop.
TEST_F(AudioSourceTest, MutingStopsWhatPlaysOnce) {
    audio::SetMuted(true);
    audio::SetMuted(true);
    EXPECT_TRUE(audio::Muted());
    EXPECT_EQ(rec->stops(), 1);
    audio::SetMuted(false);
    EXPECT_EQ(rec->stops(), 1);
}

// As with muting, the backend is told only when the state changes, so pausing twice counts once.
TEST_F(AudioSourceTest, PausingTheEngineHoldsTheSoundsAndResumingLetsThemGoOn) {
    AudioSource& source = *w.Create("Menu").AddComponent<AudioSource>();
    w.engine().SetPaused(true);
    w.engine().SetPaused(true);
    EXPECT_EQ(rec->pauses(), 1);
    source.PlayOneShot(coin);  // a click in the pause menu still sounds
    EXPECT_FLOAT_EQ(rec->played().back().volume, 1.0f);
    w.engine().SetPaused(false);
    EXPECT_EQ(rec->resumes(), 1);
}

// Sounds are stopped source by source, as their objects go away, and not through a general stop;
// that is why stops() stays at 0. The list holds plain pointers, which are only compared after the
// sources are gone and must not be followed.
TEST_F(AudioSourceTest, DestroyedSourcesFallSilentAndPersistentOnesPlayOn) {
    GameObject& persistent = w.Create("Music");
    persistent.AddComponent<AudioSource>();
    scenes::SurviveLoads(persistent);
    auto* gone = w.Create("Level").AddComponent<AudioSource>();
    GameObject& effect = w.Create("Effect");
    auto* early = effect.AddComponent<AudioSource>();

    Destroy(effect);
    w.Step();
    EXPECT_EQ(rec->stoppedSources(), (std::vector<const AudioSource*>{early}));

    scenes::Register("Other", [] {});
    // Loading another scene removes the Level object, so its source joins the list after the one
    // destroyed by hand. The Music object was marked to survive loads and stays out of it.
    w.Load("Other");
    EXPECT_EQ(rec->stoppedSources(), (std::vector<const AudioSource*>{early, gone}));
    EXPECT_EQ(rec->stops(), 0);
}

// Between the two distances the volume falls in a straight line: at 26 it is (51 - 26) / (51 - 1)
// = 0.5. It is full inside minDistance and silent past maxDistance. spatialBlend mixes that result
// with the full volume, so a blend of 0.5 at distance 60 gives 0.5 * 0 + 0.5 * 1 = 0.5.
TEST_F(AudioSourceTest, SpatialSourcesFadeWithDistanceToTheListener) {
    w.Create("Camera").AddComponent<AudioListener>();
    GameObject& go = w.Create("Speaker");
    auto* src = go.AddComponent<AudioSource>();
    src->minDistance = 1.0f;
    src->maxDistance = 51.0f;
    struct Case {
        float blend, distance, expected;
    };
    const Case cases[] = {
        {1.0f, 0.5f, 1.0f},  {1.0f, 26.0f, 0.5f}, {1.0f, 60.0f, 0.0f},
        {0.5f, 60.0f, 0.5f}, {0.0f, 60.0f, 1.0f},
    };
    for (const Case& c : cases) {
        src->spatialBlend = c.blend;
        go.transform().SetPosition({0, 0, c.distance});
        src->PlayOneShot(coin);
        EXPECT_NEAR(rec->played().back().volume, c.expected, 1e-5) << c.blend << " " << c.distance;
    }
}

TEST_F(AudioSourceTest, WithoutAListenerSpatialSourcesPlayAtFullVolume) {
    GameObject& cam = w.Create("Camera");
    cam.AddComponent<AudioListener>();
    auto* src = w.Create("Far").AddComponent<AudioSource>();
    src->spatialBlend = 1.0f;
    src->transform().SetPosition({0, 0, 500});
    // Deactivating the object takes its listener out of the system. There is then no distance to
    // measure, so the fade is skipped even at a blend of 1.
    cam.SetActive(false);
    EXPECT_EQ(system->listener(), nullptr);
    src->PlayOneShot(coin);
    EXPECT_FLOAT_EQ(rec->played().back().volume, 1.0f);
}

TEST_F(AudioSourceTest, AMissingClipOrADisabledSourceWarnsAndPlaysNothing) {
    GameObject& go = w.Create("Quiet");
    auto* src = go.AddComponent<AudioSource>();
    src->PlayOneShot(nullptr);
    EXPECT_EQ(w.LogCount("PlayOneShot on 'Quiet' was given no clip."), 1);
    src->SetEnabled(false);
    src->PlayOneShot(coin);
    src->SetEnabled(true);
    go.SetActive(false);
    src->PlayOneShot(coin);
    // The same warning covers both ways of being off, the disabled component and the inactive
    // object, hence a count of two.
    EXPECT_EQ(w.LogCount("Cannot play a disabled audio source on 'Quiet'."), 2);
    EXPECT_TRUE(rec->played().empty());
    // With both switches back on the source plays again, so the refusals left nothing behind.
    go.SetActive(true);
    src->PlayOneShot(coin);
    EXPECT_EQ(rec->played().size(), 1u);
}

// The first play happens before the counter exists, so one-time setup is not counted. The loop
// takes turns between a raw clip pointer and a ClipRef to cover both ways of calling, and the
// total is 1 + 500 plays.
TEST_F(AudioSourceTest, PlayingAllocatesNothing) {
    auto* src = w.Create("S").AddComponent<AudioSource>();
    src->PlayOneShot(coin);  // warm-up
    mh::AllocCounter count;
    for (int i = 0; i < 500; ++i) {
        if (i % 2)
            src->PlayOneShot(coin.get(), 0.5f);  // as a component's clip field holds it
        else
            src->PlayOneShot(splat, 0.5f);
    }
    EXPECT_EQ(count.allocations(), 0u);
    EXPECT_EQ(rec->played().size(), 501u);
}

// The record may shrink by several plays at a time, so between 4 and 8 may remain. What is left
// must be the unbroken tail ending at time 999, and the dropped count makes up the rest: with 8
// kept, 992 were dropped.
TEST(RecordingBackend, KeepsTheLatestPlaysWithinItsCapacityWithoutAllocating) {
    // A headless run of any length holds a bounded record: the oldest plays go first.
    RecordingAudioBackend rec(8);
    ClipRef clip = MakeClip("coin");
    OneShot shot;
    shot.clip = clip.get();
    mh::AllocCounter count;
    for (int i = 0; i < 1000; ++i) {
        shot.time = i;
        rec.Play(shot);
    }
    EXPECT_EQ(count.allocations(), 0u);
    ASSERT_LE(rec.played().size(), 8u);
    ASSERT_GE(rec.played().size(), 4u);
    EXPECT_EQ(rec.played().back().time, 999.0);
    EXPECT_EQ(rec.dropped() + static_cast<int64_t>(rec.played().size()), 1000);
    for (size_t i = 1; i < rec.played().size(); ++i)
        EXPECT_EQ(rec.played()[i].time,
                  rec.played()[i - 1].time + 1.0);  // in order, none lost between
    const size_t bytes = rec.bytes();
    rec.Clear();
    EXPECT_TRUE(rec.played().empty());
    EXPECT_EQ(rec.bytes(), bytes);  // the room stays for the next attempt
}

// Nothing is installed here, so the system in use has a NullAudioBackend, which counts the plays
// and makes no sound.
TEST(AudioSystemLazy, WithoutAnInstalledSystemTheGamePlaysSilently) {
    TestWorld w;
    auto* src = w.Create("S").AddComponent<AudioSource>();
    src->PlayOneShot(MakeClip("c"));
    src->PlayOneShot(MakeClip("c"));
    auto* null = audio::System().backendAs<NullAudioBackend>();
    ASSERT_NE(null, nullptr);
    EXPECT_EQ(null->plays(), 2);
    EXPECT_THROW(audio::Install(w.engine(), nullptr), std::logic_error);
}

}  // namespace
