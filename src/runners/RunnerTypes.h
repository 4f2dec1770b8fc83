// Makes the runners' components (and the turn order and finish rank) loadable from files.
#pragma once

/// Registers NPCController, Surface, NPC_STATE, RankController and TurnController with the
/// content module's reflection. Safe to call more than once.
void RegisterRunnerTypes();
