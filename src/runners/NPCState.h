// The state of a rival runner: running, at a solid finish, celebrating or mourning at the finish
// volume, or dead on an obstacle. Nothing leads back to PLAY.
#pragma once

#include <cstdint>

enum class NPC_STATE : int32_t {
    PLAY = 0,
    FINISH = 1,
    DANCE = 2,
    DEATH = 3,
};

/// The state's name as written ("DANCE").
const char* NpcStateName(NPC_STATE state);
