// Fuzz targets: one function per loader of outside input (content files, images, sounds,
// fonts, replays, the save), each fed arbitrary bytes, and targets that play what they load
// (a level template, a replay) in the real game for a few hundred frames. A target returns 0
// whatever the bytes; a crash, a sanitizer report, a hang, or an exception other than the
// loader's own error is a finding. The fuzz preset builds each into a libFuzzer program
// (fuzz/FuzzMain.cpp); every build's tests run them on the regression inputs under
// fuzz/regressions/<target>/.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace fuzz {

struct Target {
    const char* name;
    int (*run)(const uint8_t* data, size_t size);
};

/// Every target, by name.
const std::vector<Target>& Targets();
/// The target of that name, or null.
const Target* FindTarget(std::string_view name);
/// Inputs the playing targets got as far as playing (the others were refused on loading).
int64_t PlayedInputs();

}  // namespace fuzz
