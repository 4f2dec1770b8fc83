// ButtonFeedback: a button that answers the finger at once. On a press it clicks and dips, on
// the release it springs back; the ui::Button beside it keeps its tints and raises the click.
// A press on a button that is not interactable does neither.
#pragma once

#include "core/Engine.h"
#include "ui/PointerEvents.h"

namespace eng {
class AudioClip;
class AudioSource;
}  // namespace eng

class ButtonFeedback : public eng::Component,
                       public eng::ui::IPointerDownHandler,
                       public eng::ui::IPointerUpHandler {
  public:
    const eng::AudioClip* pressSound = nullptr;
    /// Scale of the pressed button, relative to its rest scale.
    float pressScale = 0.92f;
    /// Seconds of the dip; the spring back takes twice as long.
    float pressTime = 0.06f;

    /// Adds its click's source with the scene, not when the button first shows.
    void OnPrepare() override;
    void OnFirstEnable() override;
    void OnDisable() override;
    void OnPointerDown(eng::ui::PointerEventData& e) override;
    void OnPointerUp(eng::ui::PointerEventData& e) override;

  private:
    eng::Ref<eng::AudioSource> source_;
    eng::Vec3 rest_{1.0f};
    bool pressed_ = false;
};
