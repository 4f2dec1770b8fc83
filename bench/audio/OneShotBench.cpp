// Cost of a one-shot play call on each backend, and of synthesizing the game's sounds.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include "audio/AudioSource.h"
#include "audio/AudioSystem.h"
#include "audio/ClipLoader.h"
#include "audio/NullAudioBackend.h"
#include "audio/RecordingAudioBackend.h"
#include "audio/SdlMixerBackend.h"
#include "core/Engine.h"

using namespace eng;

namespace {

ClipRef Clip() {
    return std::make_shared<AudioClip>("tone", 44100, 1, std::vector<int16_t>(8820, 1000));
}

void RunOneShots(benchmark::State& state, std::unique_ptr<AudioBackend> backend) {
    Engine engine;
    AudioSystem& audio = audio::Install(engine, std::move(backend));
    GameObject& go = engine.CreateObject("Source", nullptr, nullptr);
    auto* src = go.AddComponent<AudioSource>();
    ClipRef clip = Clip();
    src->PlayOneShot(clip);  // first play prepares the clip for the device
    auto* rec = audio.backendAs<RecordingAudioBackend>();
    int n = 0;
    for (auto _ : state) {
        src->PlayOneShot(clip, 0.8f);
        if (rec && ++n == 1 << 16) {  // keep the record inside its reserved room
            state.PauseTiming();
            rec->Clear();
            n = 0;
            state.ResumeTiming();
        }
    }
}

void PlayOneShotNull(benchmark::State& state) {
    RunOneShots(state, std::make_unique<NullAudioBackend>());
}
BENCHMARK(PlayOneShotNull);

void PlayOneShotRecording(benchmark::State& state) {
    RunOneShots(state, std::make_unique<RecordingAudioBackend>(1 << 16));
}
BENCHMARK(PlayOneShotRecording);

// The real mixer on SDL's dummy driver: channel choice, volume, start (all channels busy, so
// every call also cuts the oldest sound: the worst case).
void PlayOneShotSdlMixer(benchmark::State& state) {
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    std::string error;
    auto b = SdlMixerBackend::Open(SdlMixerBackend::Settings{}, &error);
    if (!b) {
        state.SkipWithError(error.c_str());
        return;
    }
    RunOneShots(state, std::move(b));
}
BENCHMARK(PlayOneShotSdlMixer);

void SynthesizeSound(benchmark::State& state, const char* path) {
    for (auto _ : state) benchmark::DoNotOptimize(audio::LoadRecipe(path));
}
BENCHMARK_CAPTURE(SynthesizeSound, coin, "assets/sounds/coin.json")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(SynthesizeSound, fanfare, "assets/sounds/fanfare.json")
    ->Unit(benchmark::kMillisecond);

}  // namespace
BENCHMARK_MAIN();
