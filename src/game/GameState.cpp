/*
 * Maps each game state to the spelling of its enumerator, as string literals that callers need not
 * free.
 */
#include "game/GameState.h"

const char* GameStateName(GAME_STATE state) {
    switch (state) {
        case GAME_STATE::LEVEL_PLAYING: return "LEVEL_PLAYING";
        case GAME_STATE::LEVEL_START: return "LEVEL_START";
        case GAME_STATE::LEVEL_FAIL: return "LEVEL_FAIL";
        case GAME_STATE::LEVEL_BONUS: return "LEVEL_BONUS";
        case GAME_STATE::SUBLEVEL_TRANSITION: return "SUBLEVEL_TRANSITION";
        case GAME_STATE::LEVEL_COMPLETE: return "LEVEL_COMPLETE";
        case GAME_STATE::LEVEL_COMPLETE_CHECK: return "LEVEL_COMPLETE_CHECK";
        case GAME_STATE::LEVEL_COMPLETE_PANEL: return "LEVEL_COMPLETE_PANEL";
        case GAME_STATE::LEVEL_FAILED_PANEL: return "LEVEL_FAILED_PANEL";
    }
    // Reached only by a value outside the enumerators, such as an integer cast to GAME_STATE;
    // callers still get a printable string.
    return "?";
}
