// Cost of a durable preference save (temporary file, fsync, rename, folder fsync) on this
// machine's disk, with its percentiles, and of recording an analytics event.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <vector>

#include "platform/PrefsStore.h"
#include "sdk/AnalyticsLog.h"

namespace fs = std::filesystem;

namespace {

// A scratch folder on the disk the game saves to (MH_BENCH_DIR overrides; default: beside the
// working directory, not a RAM-backed /tmp).
std::string ScratchDir() {
    const char* d = getenv("MH_BENCH_DIR");
    std::string base = d && *d ? d : (fs::current_path() / "build").string();
    std::string tmpl = base + "/mh_bench_XXXXXX";
    fs::create_directories(base);
    if (!mkdtemp(tmpl.data())) return (fs::temp_directory_path() / "mh_bench").string();
    return tmpl;
}

void PrefsSetIntDurable(benchmark::State& state) {
    std::string dir = ScratchDir();
    {
        eng::PrefsStore store(dir + "/prefs.json");
        // The game's four keys.
        store.SetInt("level", 12);
        store.SetInt("failedLevel", -1);
        store.SetInt("lastLevel", 3);
        std::vector<double> us;
        us.reserve(100000);
        int32_t coins = 0;
        for (auto _ : state) {
            auto t0 = std::chrono::steady_clock::now();
            store.SetInt("coins", coins += 25);
            auto t1 = std::chrono::steady_clock::now();
            double s = std::chrono::duration<double>(t1 - t0).count();
            state.SetIterationTime(s);
            us.push_back(s * 1e6);
        }
        std::sort(us.begin(), us.end());
        auto pct = [&](double p) { return us[std::min(us.size() - 1, size_t(p * us.size()))]; };
        state.counters["p50_us"] = pct(0.50);
        state.counters["p99_us"] = pct(0.99);
        state.counters["max_us"] = us.back();
    }
    fs::remove_all(dir);
}
BENCHMARK(PrefsSetIntDurable)->UseManualTime()->Iterations(2000)->Unit(benchmark::kMicrosecond);

void PrefsGetInt(benchmark::State& state) {
    eng::PrefsStore store("");
    store.SetInt("level", 12);
    store.SetInt("coins", 100);
    const std::string key = "coins";
    for (auto _ : state) benchmark::DoNotOptimize(store.GetInt(key, 0));
}
BENCHMARK(PrefsGetInt);

void AnalyticsAppend(benchmark::State& state) {
    std::string dir = ScratchDir();
    {
        eng::sdk::AnalyticsLog log(dir + "/analytics.jsonl");
        for (auto _ : state) {
            eng::sdk::AnalyticsEvent e;
            e.kind = "progression";
            e.progression01 = "0.1.0";
            e.progression02 = "00042";
            e.appVersion = "0.1.0";
            log.Append(std::move(e));
        }
    }
    fs::remove_all(dir);
}
BENCHMARK(AnalyticsAppend)->Iterations(10000)->Unit(benchmark::kMicrosecond);

}  // namespace
