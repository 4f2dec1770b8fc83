// Reflection of the pools, coins and collectibles for scene files.
#pragma once

/// Registers the components of this folder that scenes place (pools, coins, the coin spread,
/// collectibles, gems) with their file field names. Safe to call again.
void RegisterCoinTypes();
