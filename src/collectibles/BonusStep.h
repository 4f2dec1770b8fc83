// One step of a bonus staircase: its index from the bottom, its colour and its "x" labels; the
// step the ragdoll lands on after the finish reports itself to the game controller.
#pragma once

#include "core/Engine.h"

namespace eng {
class AudioClip;
class Material;
namespace ui {
class Text3D;
}
}  // namespace eng

class BonusStep : public eng::Component {
public:
    /// Position in the staircase, 0 at the bottom; the reward is scaled by index + 1.
    int index = 0;
    eng::Ref<eng::ui::Text3D> textFront;
    eng::Ref<eng::ui::Text3D> textTop;
    /// The own material instance of the renderer on the child "Step"; found on creation.
    eng::Material* material = nullptr;
    /// Played when the ragdoll lands here after the finish.
    const eng::AudioClip* landSound = nullptr;

    void OnCreate() override;
    /// The flung ragdoll's body landing on the step after the finish reports it to the game
    /// controller (the bonus index is this step's index); the first step reached counts.
    void OnCollision(const eng::Collision& collision) override;
    /// Gives the step its index, colour and labels ("x1" for index 0).
    void SetData(int index, const eng::Color& color);
};
