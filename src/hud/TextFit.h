// Keeps a one-line UI text inside its rectangle's width: when the text laid out at its authored
// size is wider, its font size shrinks in proportion (not below minFontSize); with room again
// it goes back to the authored size. For labels whose length or room varies: "LEVEL 128" on a
// narrow phone, a setting's "ON" and "OFF".
#pragma once

#include <string>

#include "core/Engine.h"

namespace eng::ui {
class Text;
}

class TextFit : public eng::Component {
  public:
    /// Labels of a pause menu change while the game is paused.
    static constexpr bool kRunsWhilePaused = true;

    /// The smallest font size it shrinks to, canvas units.
    float minFontSize = 24.0f;

    /// The font size for a text of natural width `naturalWidth` (laid out at `authored`) in a
    /// rectangle `room` wide.
    static float FittedSize(float authored, float naturalWidth, float room, float minimum);

    void OnFirstEnable() override;
    void LateUpdate(float dt) override;

  private:
    eng::Ref<eng::ui::Text> text_;
    float authored_ = 0.0f;
    std::string fittedText_;
    float fittedRoom_ = -1.0f;
};
