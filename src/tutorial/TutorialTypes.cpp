// Reflection of the tutorial and the prompts: the field names are the ones scene files use.
#include "tutorial/TutorialTypes.h"

#include "content/Reflect.h"
#include "motion/Animator.h"
#include "tutorial/GameStateEvent.h"
#include "tutorial/TapToPlayButton.h"
#include "tutorial/TextController.h"
#include "tutorial/Tutorial.h"
#include "tutorial/TutorialManager.h"
#include "tutorial/TutorialPoints.h"
#include "ui/RectTransform.h"
#include "ui/Text3D.h"

// The quoted names are the link to the scene files: a member can be renamed freely in C++, but
// changing its string breaks the files that use it.
void RegisterTutorialTypes() {
    using eng::content::Reflect;
    // The exposed show and hide calls change only what is visible. They leave the tutorial's
    // showing flag alone, so a prompt shown this way does not make it accept a tap.
    Reflect<Tutorial>()
        .Field("points", &Tutorial::points)
        .Field("touchGesture", &Tutorial::touchGesture)
        .Field("touchCircle", &Tutorial::touchCircle)
        .Field("canvasRectTransform", &Tutorial::canvasRectTransform)
        .Field("currentIndex", &Tutorial::currentIndex)
        .Field("circleOnTarget", &Tutorial::circleOnTarget)
        .Field("waitForPlayer", &Tutorial::waitForPlayer)
        .Method("ShowTouchGesture", &Tutorial::ShowTouchGesture)
        .Method("HideTouchGesture", &Tutorial::HideTouchGesture)
        .Method("ShowTouchCircle", &Tutorial::ShowTouchCircle)
        .Method("HideTouchCircle", &Tutorial::HideTouchCircle);
    // The game controller and the chosen tutorial are found when it starts.
    Reflect<TutorialManager>();
    Reflect<TutorialPoints>().Field("points", &TutorialPoints::points);
    // The animator and text handles are left out because OnCreate finds them. A text loaded with
    // bonusMode set ignores StartPulse from the beginning.
    Reflect<TextController>()
        .Field("bonusMode", &TextController::bonusMode)
        .Method("StartPulse", &TextController::StartPulse)
        .Method("StopPulse", &TextController::StopPulse)
        .Method("SwitchToBonusMode", &TextController::SwitchToBonusMode);
    // OnFadeEnd has to be reachable by name for the fade animation's closing event.
    Reflect<TapToPlayButton>()
        .Method("OnStart", &TapToPlayButton::OnStart)
        .Method("OnFadeEnd", &TapToPlayButton::OnFadeEnd);
    // The raised flag is not a field, so a loaded event starts unraised.
    Reflect<GameStateEvent>()
        .Field("state", &GameStateEvent::state)
        .Field("onState", &GameStateEvent::onState);
}
