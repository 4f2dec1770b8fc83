// The player's state. Only set to IDLE when the controller is first enabled; kept for scenes
// and tools that want to show it.
#pragma once

#include <cstdint>

enum class PLAYER_STATE : int32_t {
    IDLE = 0,
    JUMPING = 1,
    DEAD = 2,
    FINISHED = 3,
};
