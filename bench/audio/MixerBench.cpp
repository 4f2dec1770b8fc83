// The engine's mix on the audio thread: one device buffer (512 stereo frames, about 12 ms at
// 44.1 kHz) with a number of sounds playing, through the master limiter.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "audio/Mixer.h"

static void MixBuffer(benchmark::State& state) {
    eng::audio::Mixer::Settings settings;
    eng::audio::Mixer mixer(settings);
    const size_t frames = 44100 * 4;
    std::vector<int16_t> tone(frames * 2);
    for (size_t i = 0; i < frames; ++i)
        tone[2 * i] = tone[2 * i + 1] = static_cast<int16_t>(12000 * std::sin(0.06 * static_cast<double>(i)));
    std::vector<int16_t> out(512 * 2);
    size_t mixed = 0;
    for (auto _ : state) {
        if (mixed % frames < 512)  // keep the wanted number of sounds going
            for (int v = 0; v < state.range(0); ++v) mixer.Play(tone.data(), frames, 0.5f, nullptr);
        mixer.Mix(out.data(), 512);
        mixed += 512;
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * 512);
}
BENCHMARK(MixBuffer)->Arg(1)->Arg(8)->Arg(32)->Unit(benchmark::kMicrosecond);
