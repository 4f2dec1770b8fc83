/*
 * Hooks into the controller's start callbacks and leaves the fade to the animator; the prompt
 * object stays active until the animation calls back.
 */
#include "tutorial/TapToPlayButton.h"

#include "game/GameController.h"
#include "motion/Animator.h"
#include "util/Need.h"

using util::Need;

void TapToPlayButton::OnFirstEnable() {
    // Nothing here takes the callback off the list again, so it tests this handle before calling
    // into a component that may be gone.
    eng::Ref<TapToPlayButton> self(this);
    Need(GameController::instance(), "GameController").onStart.push_back([self] {
        if (self) self->OnStart();
    });
}

void TapToPlayButton::OnStart() {
    Need(GetComponent<eng::Animator>(), "Animator on the tap-to-play prompt").SetTrigger("fade_out");
}

void TapToPlayButton::OnFadeEnd() { gameObject().SetActive(false); }
