// Cost of a one-shot play call on each backend, and of synthesizing the game's sounds.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <vector>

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

void RunOneShots(benchmark::State& state, std::unique_ptr<AudioBackend> backend,
                 bool timeEach = false) {
    Engine engine;
    AudioSystem& audio = audio::Install(engine, std::move(backend));
    GameObject& go = engine.CreateObject("Source", nullptr, nullptr);
    auto* src = go.AddComponent<AudioSource>();
    ClipRef clip = Clip();
    src->PlayOneShot(clip);  // first play prepares the clip for the device
    auto* rec = audio.backendAs<RecordingAudioBackend>();
    int n = 0;
    // Each call is timed too: the mixer thread holds the device lock while it mixes, so the
    // tail matters more than the mean.
    std::vector<float> ns;
    if (timeEach) ns.reserve(1 << 20);
    for (auto _ : state) {
        if (!timeEach) {
            src->PlayOneShot(clip, 0.8f);
        } else {
            auto t0 = std::chrono::steady_clock::now();
            src->PlayOneShot(clip, 0.8f);
            auto t1 = std::chrono::steady_clock::now();
            if (ns.size() < ns.capacity())
                ns.push_back(std::chrono::duration<float, std::nano>(t1 - t0).count());
        }
        if (rec && ++n == 1 << 16) {  // keep the record inside its reserved room
            state.PauseTiming();
            rec->Clear();
            n = 0;
            state.ResumeTiming();
        }
    }
    std::sort(ns.begin(), ns.end());
    if (!ns.empty()) {
        state.counters["p99_ns"] = ns[size_t(0.99 * double(ns.size()))];
        state.counters["p9999_ns"] = ns[size_t(0.9999 * double(ns.size()))];
        state.counters["max_ns"] = ns.back();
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
    RunOneShots(state, std::move(b), /*timeEach=*/true);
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
