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
    /// The same from the bands' rectangles as last laid out, when that was at most `frames`
    /// frames ago (the camera lays them out every frame), laid out afresh otherwise. With 1, for
    /// what may follow the band a frame late unseen: a pop-up kept below it, placed again each
    /// frame. With 0, for what measures after the camera what the camera measured.
    static float RecentCoveredFraction(Edge edge, int screenHeight, bool shownOnly = false,
                                       int frames = 1);

  private:
    static float Covered(Edge edge, int screenHeight, bool shownOnly, int maxAge);
    // What the visible graphics under this band spanned when last laid out, for which screen
    // height and in which frame.
    float lowest_ = 0.0f, highest_ = 0.0f;
    int spanHeight_ = 0;
    int64_t spanFrame_ = -2;
};
