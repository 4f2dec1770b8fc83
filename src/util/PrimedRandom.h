// Ready random numbers: a freshly seeded Mersenne twister makes its first 624 words all at once,
// in the call that asks for the first number. The game's first draw of an attempt is the
// finish's praise line, so that call landed in the finish frame. Priming makes those words
// while the level loads and leaves the generator giving exactly the numbers it would have.
#pragma once

#include <random>

namespace util {

/// Makes the generator's next block of words now. The numbers it gives from here on are the
/// same as without this. Where the library's generator makes its words one at a time (or its
/// state cannot be set so), it is left as it was.
void Prime(std::mt19937& generator);

/// Both of the engine's streams, the game's and the effects'.
void PrimeEngineRandom();

}  // namespace util
