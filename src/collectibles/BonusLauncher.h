// BonusLauncher: the bonus finale of a level. Once the ragdoll has reached the finish, it is
// flung onto a step of the staircase: the more coins picked up on the way, the higher the step
// (each step is one more "x" of the reward). Gates on the way (BonusGate) change the multiplier
// the flight carries, and the flight turns to the new step. The step the ragdoll lands on
// reports itself to the game controller (BonusStep), which sets the bonus index.
#pragma once

#include <vector>

#include "core/Engine.h"
#include "util/Bounds.h"

namespace eng {
class AudioClip;
class Rigidbody;
namespace ui {
class Text3D;
}
}  // namespace eng
class BonusSection;
class Multiplier;
class PlayerController;

class BonusLauncher : public eng::Component {
public:
    /// The staircase flown to; its steps are its children, from the bottom up.
    eng::Ref<BonusSection> staircase;
    /// Coins (and gem points) of this attempt that lift the landing by one step.
    int coinsPerStep = 3;
    /// Seconds on the finish before the launch.
    float delay = 0.2f;
    /// How far above the aim point the flight peaks, in units (from a gate too).
    float arcHeight = 1.0f;
    /// How far above a step's origin (the middle of its top) the body is aimed, in units.
    float landingHeight = 0.45f;
    const eng::AudioClip* launchSound = nullptr;
    /// Shows the carried multiplier ("x4") above the body during the flight (optional).
    eng::Ref<eng::ui::Text3D> multiplierText;
    /// Offset of that text from the body, world space.
    eng::Vec3 textOffset{0.0f, 1.1f, -0.6f};

    /// The multiplier the flight carries: the label of the step it aims at ("x" and this).
    int multiplier = 1;
    bool launched = false;

    void Update(float dt) override;
    void PhysicsStep(float dt) override;
    void LateUpdate(float dt) override;
    /// A step was touched by the flown ragdoll: it comes to rest there instead of sliding on
    /// (off the top step, into the pit behind the staircase).
    void Landed();

    /// A gate on the way applies its rule to the carried multiplier; the flight turns to the
    /// step of the new one (the bottom step for 0 or less, the top one for more than there are).
    void PassGate(const Multiplier& gate);
    /// The step index a multiplier lands on.
    int StepIndexFor(int multiplier) const;
    /// The multiplier the launch starts with for this many coins.
    int MultiplierForCoins(int coins) const;

private:
    eng::Routine Launch();
    /// Sends every part of the ragdoll on one arc to the step of the carried multiplier.
    void Aim();
    void ShowMultiplier();

    /// The flight's depth: held while the ragdoll rises in front of the finish, then brought to
    /// the step's.
    void SteerDepth(float dt);

    bool armed_ = false;
    bool warned_ = false;
    double finishTime_ = 0.0;
    /// The player flown: switched off for the flight, so no longer found by type.
    eng::Ref<PlayerController> flown_;
    double launchTime_ = 0.0;
    /// Every part of the flown ragdoll.
    std::vector<eng::Ref<eng::Rigidbody>> parts_;
    /// Where the finish's solid stood (its colliders are switched off for the flight).
    Util::Bounds finishSolid_;
    double landingTime_ = 0.0;
    float depthTo_ = 0.0f;
    bool steering_ = false;
    bool returning_ = false;
    float depthSpeed_ = 0.0f;
    double returnEnd_ = 0.0;
    bool landed_ = false;
};
