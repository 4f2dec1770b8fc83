// The pointer input hub: polls the primary pointer once per frame and raises at most one of
// pointer down, pointer up or pointer move to the listeners registered with it.
#pragma once

#include "core/Engine.h"
#include "input/Listeners.h"

class InputController : public eng::Component {
public:
    using OnPointerDown = inputhub::Listeners<eng::Vec2>;
    using OnPointerUp = inputhub::Listeners<eng::Vec2>;
    /// Motion axes "Mouse X", "Mouse Y" and the pointer position (pixels, depth 0).
    using OnPointerMove = inputhub::Listeners<float, float, eng::Vec3>;

    OnPointerDown pointerDown;
    OnPointerUp pointerUp;
    OnPointerMove pointerMove;
    /// Seconds of game time after the hub is made during which presses are dropped (claimed
    /// from the pointer, release included): taps meant for the screen before are not this one's.
    float pressGrace = 0.0f;

    /// The hub recorded on creation, or nullptr.
    static InputController* instance() { return _instance.get(); }

    /// True while the primary button is held.
    bool IsPointerHeldDown() const;

    void OnCreate() override;
    void Update(float dt) override;
    void OnDestroy() override;

private:
    static inline eng::Ref<InputController> _instance;
    bool duplicate_ = false;
    float age_ = 0.0f;
};
