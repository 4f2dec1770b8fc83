// Makes the magnet game's components (player, pieces, hazards, effects) loadable from files.
#pragma once

/// Registers the player, piece, hazard and effect components with the content module's
/// reflection. Safe to call more than once.
void RegisterPlayerTypes();
