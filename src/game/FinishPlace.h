// FinishPlace: on a level with a race, the player's own place in it, shown when the player
// reaches the finish: "1ST" when no rival got there first, "2ND", "3RD", "4TH" ... otherwise.
// A world text pops up over the ragdoll's head, stays above it through the bonus, turned to the
// camera, and is heard. Sits beside the GameController; levels without rivals show nothing.
#pragma once

#include <string>

#include "core/Engine.h"

namespace eng {
class AudioClip;
class AudioSource;
}  // namespace eng

class FinishPlace : public eng::Component {
  public:
    /// The world text to copy (a Text3D, turned to the camera by a FloatingText).
    eng::Ref<eng::GameObject> placeText;
    /// Heard with the place: first, and any other.
    const eng::AudioClip* firstSound = nullptr;
    const eng::AudioClip* otherSound = nullptr;
    /// Seconds after the finish at which the place shows (after the finish's own fanfare).
    float delay = 0.45f;
    /// World units above the ragdoll's head where the text sits; and towards the camera, so the
    /// finish gate does not hide it.
    float rise = 2.1f;
    float forward = 1.2f;
    /// The place shown, from 1; 0 before the player finished a race.
    int place = 0;

    /// "1ST", "2ND", "3RD", "4TH", ... "11TH", "12TH", "13TH", "21ST", ...
    static std::string PlaceName(int place);

    void OnFirstEnable() override;
    void LateUpdate(float dt) override;

  private:
    eng::Routine Show(int shownPlace);

    bool finished_ = false;
    eng::Ref<eng::GameObject> shown_;
    eng::Ref<eng::Transform> head_;
    eng::Ref<eng::AudioSource> source_;
};
