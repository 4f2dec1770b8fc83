// One libFuzzer program per target: MH_FUZZ_TARGET names it at compile time.
#include <cstdio>
#include <cstdlib>

#include "FuzzTargets.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const fuzz::Target* target = [] {
        const fuzz::Target* t = fuzz::FindTarget(MH_FUZZ_TARGET);
        if (!t) {
            std::fprintf(stderr, "no fuzz target named '%s'\n", MH_FUZZ_TARGET);
            std::abort();
        }
        // For scripts/fuzz: how many inputs a playing target played, beside libFuzzer's stats.
        std::atexit([] {
            if (fuzz::PlayedInputs() > 0)
                std::fprintf(stderr, "stat::played_inputs: %lld\n",
                             static_cast<long long>(fuzz::PlayedInputs()));
        });
        return t;
    }();
    return target->run(data, size);
}
