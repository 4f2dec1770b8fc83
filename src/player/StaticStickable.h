// StaticStickable: a piece that stands still and only holds the player.
#pragma once

#include "player/Stickable.h"

class StaticStickable : public Stickable {};
