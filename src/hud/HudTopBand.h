// HudTopBand: marks the HUD's top row (level number, level bar, coin counter, pause button). What
// the player must see of the level (the ragdoll, the piece it goes to, the rivals) is kept below
// the band by the camera, and the framing report measures against it.
#pragma once

#include "core/Engine.h"

class HudTopBand : public eng::Component {
  public:
    /// The fraction of the screen's height, from its top, that the visible graphics under every
    /// active band cover (0 when there is none), for a screen `screenHeight` pixels high.
    /// Lays the band's rectangles out afresh, so it holds from the first frame on.
    static float CoveredFraction(int screenHeight);
};
