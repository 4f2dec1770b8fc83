#include "app/AppController.h"

void AppController::OnCreate() {
    if (instance) {
        // A second boot scene: the registered controller stays, this one goes.
        eng::Destroy(gameObject());
        destroyedAsDuplicate_ = true;
        return;
    }
    instance = this;
    eng::scenes::SurviveLoads(gameObject());
}

void AppController::OnFirstEnable() {
    if (destroyedAsDuplicate_) return;
    eng::time::SetTargetFrameRate(60);
    eng::scenes::Load("Main");
}
