// ActiveSwitch: turns another object on and off from scene events (a 3D button, a piece's first
// stick, an animation event), which call components, not objects.
#pragma once

#include "core/Engine.h"

class ActiveSwitch : public eng::Component {
  public:
    /// The object switched; this component's own object when unset.
    eng::Ref<eng::GameObject> target;

    void Toggle() { Target().SetActive(!Target().activeSelf()); }
    void SwitchOn() { Target().SetActive(true); }
    void SwitchOff() { Target().SetActive(false); }

  private:
    eng::GameObject& Target() { return target ? *target : gameObject(); }
};
