// Gem: a level item that looks up the effect controller and does nothing when touched.
#pragma once

#include "core/Engine.h"

class EffectController;

class Gem : public eng::Component {
  public:
    /// Set when first enabled: the EffectController beside the game controller.
    eng::Ref<EffectController> effectController;

    void OnFirstEnable() override;
    /// Touching a gem has no effect.
    void OnTriggerEnter(eng::Collider& other) override;
};
