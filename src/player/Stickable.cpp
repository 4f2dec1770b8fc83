#include "player/Stickable.h"

void Stickable::OnFirstEnable() {
    originalLayer = gameObject().layer();
    // The ragdoll rides on the piece as its child: room for it now, not in the middle of play.
    transform().ReserveChildren(transform().childCount() + 1);
    Init();
}

void Stickable::SwitchLayer() {
    StartRoutine(SwitchLayerRoutine());
}

eng::Routine Stickable::SwitchLayerRoutine() {
    gameObject().SetLayer(eng::layers::kDefault);
    co_await eng::Wait(0.5f);
    gameObject().SetLayer(originalLayer);
}

void Stickable::Stuck() {
    if (stuck_) return;
    stuck_ = true;
    onFirstStick.Invoke();
}
