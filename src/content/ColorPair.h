// ColorPair: a base colour and an emission colour, copied by value.
#pragma once

#include "core/Math.h"

namespace eng {

struct ColorPair {
    Color color{1.0f, 1.0f, 1.0f, 1.0f};
    Color emission{0.0f, 0.0f, 0.0f, 1.0f};
};

}  // namespace eng
