#include "collectibles/Coin.h"

#include "render/Graphics.h"

#include "game/GameController.h"
#include "physics/Physics.h"
#include "util/Need.h"
#include "render/Camera.h"
#include "ui/RectTransform.h"

using util::Need;

void Coin::OnFirstEnable() {
    gameController = GameController::instance();
    eng::GameObject& icon =
        Need(Need(gameController.get(), "GameController").goldIcon.get(), "goldIcon");
    goldIconRect = icon.GetComponent<eng::ui::RectTransform>();
}

void Coin::OnTriggerEnter(eng::Collider& other) {
    (void)other;
    move = true;
    startPosition = transform().position();
    Need(gameController.get(), "GameController").InstantiateCoinParticles(startPosition);
}

eng::Vec3 Coin::Target() const {
    // Found anew every frame, so the coin keeps heading for the icon while the camera moves.
    const eng::Camera& camera = Need(eng::Camera::main(), "main camera");
    // Under a screen-space canvas a world position is in screen pixels.
    const eng::Vec3 screen = Need(goldIconRect.get(), "goldIconRect").position();
    // The icon's pixel position becomes a ray into the world; where it meets the coin plane is the
    // spot that appears under the icon.
    const eng::Ray ray = camera.ScreenPointToRay(screen);
    eng::physics::RaycastHit hit;
    if (!eng::physics::Raycast(ray.origin, ray.direction, hit, eng::physics::kInfinity,
                               coinPlaneLayer))
        return eng::Vec3(0.0f);
    return hit.point;
}

void Coin::Update(float dt) {
    eng::Transform& t = transform();
    // The spin is for the eye: headless, a coin (and so its trigger) stays put until it flies.
    if (eng::render::FramesAreDrawn()) {
        if (rotationSpeed != spinSpeed_ || dt != spinDt_) {
            spinSpeed_ = rotationSpeed;
            spinDt_ = dt;
            spinStep_ = eng::math::Euler({0.0f, rotationSpeed * dt, 0.0f});
        }
        t.SetLocalRotation(t.localRotation() * spinStep_);
    }
    if (!move) return;

    lerpTime += dt;
    const eng::Vec3 target = Target();
    const float k = eng::math::Clamp01(lerpTime / duration);
    t.SetPosition(startPosition + (target - startPosition) * k);
    t.SetLocalScale(eng::Vec3(1.0f) + (eng::Vec3(0.5f) - eng::Vec3(1.0f)) * k);
    if (lerpTime >= duration) {
        move = false;
        Need(gameController.get(), "GameController").OnCoinCollected(&t);
        eng::Destroy(gameObject());
    }
}
