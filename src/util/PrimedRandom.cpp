#include "util/PrimedRandom.h"

#include <sstream>
#include <string>

#include "core/Engine.h"

namespace util {

void Prime(std::mt19937& generator) {
#if defined(__GLIBCXX__)
    // This library's generator is its 624 words and the index of the next one to give; written
    // out and read back, that is its whole state. One number drawn from a copy makes the
    // words; read back with the index before that number, the copy gives it again.
    std::mt19937 made = generator;
    made();
    std::ostringstream out;
    out << made;
    std::string state = out.str();
    const size_t last = state.rfind(' ');
    if (last == std::string::npos || state.compare(last + 1, std::string::npos, "1") != 0) return;
    state.replace(last + 1, std::string::npos, "0");
    std::istringstream in(state);
    std::mt19937 primed;
    if (!(in >> primed)) return;
    // Taken only if it gives what the generator would: two blocks of numbers, compared.
    std::mt19937 a = generator, b = primed;
    for (int i = 0; i < 2 * 624; ++i)
        if (a() != b()) return;
    generator = primed;
#else
    (void)generator;
#endif
}

void PrimeEngineRandom() {
    eng::Engine* engine = eng::Engine::TryCurrent();
    if (!engine) return;
    Prime(engine->rng());
    Prime(engine->effectsRng());
}

}  // namespace util
