// Coin: a spinning coin in the level. Whatever enters its trigger volume sets off the pooled
// pick-up burst and starts its flight: for `duration` seconds it moves in a straight line, and
// shrinks to half size, towards the point of the invisible coin plane that lies under the coin
// counter's gold icon on screen; there it is counted and destroyed.
#pragma once

#include <cstdint>

#include "core/Engine.h"

namespace eng::ui {
class RectTransform;
}
class GameController;

class Coin : public eng::Component {
  public:
    /// Spin about the coin's local up axis, degrees per second.
    float rotationSpeed = 0.0f;
    /// Set when first enabled: the game controller's instance.
    eng::Ref<GameController> gameController;
    /// Layers of the invisible plane the flight aims at.
    uint32_t coinPlaneLayer = 0;
    /// Flight time, seconds.
    float duration = 0.5f;
    /// Flight time elapsed so far, seconds.
    float lerpTime = 0.0f;
    /// World position where the flight last (re)started.
    eng::Vec3 startPosition{0.0f};
    /// Set when first enabled: the rectangle of the game controller's gold icon.
    eng::Ref<eng::ui::RectTransform> goldIconRect;
    /// True while flying.
    bool move = false;

    void OnFirstEnable() override;
    void Update(float dt) override;
    /// Any collider: each entry sets off a burst and restarts the line from where the coin is,
    /// keeping the elapsed flight time.
    void OnTriggerEnter(eng::Collider& other) override;

  private:
    /// The point of the coin plane under the gold icon's screen position (world origin when the
    /// ray misses the plane).
    eng::Vec3 Target() const;

    // One frame's turn, kept while speed and frame time stay the same (they do, frame after
    // frame): the same rotation as computing it anew, without the trigonometry.
    float spinSpeed_ = 0.0f, spinDt_ = -1.0f;
    eng::Quat spinStep_{1, 0, 0, 0};
};
