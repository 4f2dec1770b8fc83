// HudBand: marks a band of the HUD along the top or the bottom of the screen: the top row (level
// number, level bar, coin counter, pause button), or a prompt along the bottom ("TAP TO PLAY").
// What the player must see of the level (the ragdoll, the piece it goes to, the rivals) is kept
// clear of the bands by the camera; the framing report measures against the top one.
#pragma once

#include "core/Engine.h"

class HudBand : public eng::Component {
  public:
    enum class Edge { Top, Bottom };
    /// The screen edge the band runs along.
    Edge edge = Edge::Top;

    /// The fraction of the screen's height, from the given edge, that the visible graphics
    /// under every active band of that edge cover (0 when there is none), for a screen
    /// `screenHeight` pixels high. Lays the bands' rectangles out afresh, so it holds from the
    /// first frame on. With `shownOnly`, a band faded out (its CanvasGroup's alpha at 0) covers
    /// nothing; otherwise it counts as it is laid out, so what is framed clear of it does not
    /// move while it fades.
    static float CoveredFraction(Edge edge, int screenHeight, bool shownOnly = false);
};
