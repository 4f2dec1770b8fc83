#include "player/Stickable.h"

void Stickable::OnFirstEnable() {
    originalLayer = gameObject().layer();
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
