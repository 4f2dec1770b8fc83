// AudioListener: where the player's ears are (usually on the main camera). Spatial sources
// fade with their distance to it.
#pragma once

#include "core/Component.h"

namespace eng {

class AudioListener : public Component {
  public:
    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace eng
