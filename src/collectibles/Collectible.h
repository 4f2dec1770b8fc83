// Collectible: a level item that shows its value on the world text of its first child and
// takes its colours (main and emission) from a colour pair, on its own material instance.
#pragma once

#include <cstdint>

#include "content/ColorPair.h"
#include "core/Engine.h"

class Collectible : public eng::Component {
  public:
    int32_t value = 0;
    eng::ColorPair colorPair;

    void OnFirstEnable() override;
};
