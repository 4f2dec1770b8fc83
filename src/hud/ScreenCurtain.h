// ScreenCurtain: a full-screen picture over the HUD that hides the cut between two attempts.
// A new scene opens behind it (it starts opaque and fades out); `Close` fades it in again,
// timed to end as the scene is replaced (the next level follows 2.9 s after Continue). It
// never takes a press.
#pragma once

#include "core/Engine.h"

class ScreenCurtain : public eng::Component {
  public:
    /// Seconds the opening fade takes.
    float openTime = 0.35f;
    /// `Close`: seconds of waiting, then of the fade in.
    float closeDelay = 2.3f;
    float closeTime = 0.55f;

    void OnFirstEnable() override;
    void Close();
};
