// The game's state, held by the game controller and read by the player, runners and prompts.
#pragma once

#include <cstdint>

enum class GAME_STATE : int32_t {
    LEVEL_PLAYING = 0,
    LEVEL_START = 1,
    LEVEL_FAIL = 2,
    LEVEL_BONUS = 3,
    SUBLEVEL_TRANSITION = 4,
    LEVEL_COMPLETE = 5,
    LEVEL_COMPLETE_CHECK = 6,
    LEVEL_COMPLETE_PANEL = 7,
    LEVEL_FAILED_PANEL = 8,
};

/// The state's name as written ("LEVEL_PLAYING").
const char* GameStateName(GAME_STATE state);
