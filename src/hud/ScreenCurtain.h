// ScreenCurtain: a full-screen picture over the HUD that hides the cut between two attempts.
// A new scene opens behind it (it starts opaque, naming the level, and fades out); `Close`
// fades it in again soon after the player continues and, until the scene is replaced (the next
// level follows `cutTime` after Continue), names the next level and fills a bar, so no frame of
// the wait stands still. It never takes a press. Everything drawn below it fades with it.
#pragma once

#include <vector>

#include "core/Engine.h"

namespace eng::ui {
class Graphic;
class Image;
class Text;
}  // namespace eng::ui

class ScreenCurtain : public eng::Component {
  public:
    /// Seconds the opening fade takes.
    float openTime = 0.35f;
    /// `Close`: seconds of waiting (the cleared panel begins to leave), then of the fade in.
    float closeDelay = 0.15f;
    float closeTime = 0.35f;
    /// Seconds from `Close` until the scene is replaced (the game controller's wait).
    float cutTime = 2.9f;
    /// "LEVEL N" on the curtain: the level that opens (optional).
    eng::Ref<eng::ui::Text> levelText;
    /// A horizontally filled image that fills while the next level is on its way (optional).
    eng::Ref<eng::ui::Image> progressFill;

    void OnFirstEnable() override;
    void Close();
    /// 0 (open) to 1 (closed): the curtain and everything drawn on it.
    float alpha() const { return alpha_; }
    void SetCurtainAlpha(float alpha);

  private:
    void ShowLevel(int64_t levelNumber);

    float alpha_ = 1.0f;
    struct Part {
        eng::Ref<eng::ui::Graphic> graphic;
        float alpha;
    };
    std::vector<Part> parts_;
};
