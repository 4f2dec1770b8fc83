// Reflection of the HUD's progress bar, sub-level counter and pause menu: the field names are
// the ones scene files use.
#include "hud/HudTypes.h"

#include "audio/AudioClip.h"
#include "content/Reflect.h"
#include "hud/BelowHudBand.h"
#include "hud/HudBand.h"
#include "hud/LevelBar.h"
#include "hud/LevelProgress.h"
#include "hud/PauseMenu.h"
#include "hud/SubgoalCircle.h"
#include "hud/SublevelCounter.h"
#include "hud/TextFit.h"
#include "ui/Image.h"
#include "ui/Sprite.h"
#include "ui/Text.h"

// Each chain ties the name a scene file uses to a member pointer. A member can be renamed in C++
// with its string left alone, but changing a string cuts off the scenes that use it. A field or
// method left out of its chain has no name here, so a new one needs its own entry.
void RegisterHudTypes() {
    using eng::content::FieldHint;
    using eng::content::Reflect;
    // A value added to the enum needs its own pair here to have a name in files.
    eng::content::ReflectEnum<HudBand::Edge>({{"Top", HudBand::Edge::Top}, {"Bottom", HudBand::Edge::Bottom}});
    Reflect<HudBand>().Field("edge", &HudBand::edge);
    Reflect<BelowHudBand>()
        .Field("margin", &BelowHudBand::margin)
        .Field("scaleToFit", &BelowHudBand::scaleToFit);
    // LevelProgress compares currFillAmount with its own progress at each Update and calls
    // SetProgress when they differ, so where it drives the bar, a value set by a scene or an event
    // lasts only until then.
    Reflect<LevelBar>()
        .Field("levelBarForeground", &LevelBar::levelBarForeground)
        .Field("levelBarBackground", &LevelBar::levelBarBackground)
        .Field("currentLevelText", &LevelBar::currentLevelText)
        .Field("nextLevelText", &LevelBar::nextLevelText)
        .Field("currFillAmount", &LevelBar::currFillAmount)
        .Field("subgoalCircles", &LevelBar::subgoalCircles)
        .Method("SetProgress", &LevelBar::SetProgress)
        .Method("UpdateFillAmount", &LevelBar::UpdateFillAmount)
        .Method("SetLevel", &LevelBar::SetLevel)
        .Method("SetSubgoals", &LevelBar::SetSubgoals)
        .Method("SetSubgoalComplete", &LevelBar::SetSubgoalComplete)
        .Method("SetSubgoalActive", &LevelBar::SetSubgoalActive);
    Reflect<SubgoalCircle>()
        .Field("tickImage", &SubgoalCircle::tickImage)
        .Field("activeImage", &SubgoalCircle::activeImage)
        .Field("defaultColor", &SubgoalCircle::defaultColor, FieldHint::Color)
        .Field("changeShadowColor", &SubgoalCircle::changeShadowColor)
        .Field("completedShadowColor", &SubgoalCircle::completedShadowColor, FieldHint::Color)
        .Field("uncompleteShadowColor", &SubgoalCircle::uncompleteShadowColor, FieldHint::Color)
        .Method("SetActive", &SubgoalCircle::SetActive)
        .Method("SetCompleted", &SubgoalCircle::SetCompleted);
    Reflect<SublevelCounter>()
        .Field("sublevelIcons", &SublevelCounter::sublevelIcons)
        .Field("passedSublevelSprite", &SublevelCounter::passedSublevelSprite)
        .Method("SetNumSublevels", &SublevelCounter::SetNumSublevels)
        .Method("UpdateSublevelCounter", &SublevelCounter::UpdateSublevelCounter);
    // Update builds on the registered values: progress only grows from the one given, and
    // subgoalsPassed is the index of the next mark to complete. The member kept has no entry and
    // starts at 0.
    Reflect<LevelProgress>()
        .Field("levelBar", &LevelProgress::levelBar)
        .Field("subgoalFractions", &LevelProgress::subgoalFractions)
        .Field("progress", &LevelProgress::progress)
        .Field("subgoalsPassed", &LevelProgress::subgoalsPassed);
    Reflect<TextFit>().Field("minFontSize", &TextFit::minFontSize);
    // The registered actions return nothing; Open and Close, whose result tells Update whether to
    // click, stay private behind Pause and Resume. The panel, soundText and motionText are fetched
    // through Need, while the other object and label references may be left empty. The restart
    // button has to be authored visible: the menu assumes it is shown at the start, and would not
    // switch on a hidden one when a restart is offered. An authored isPaused of true would make
    // Open refuse.
    Reflect<PauseMenu>()
        .Field("pauseButton", &PauseMenu::pauseButton)
        .Field("panel", &PauseMenu::panel)
        .Field("restartButton", &PauseMenu::restartButton)
        .Field("soundText", &PauseMenu::soundText)
        .Field("motionText", &PauseMenu::motionText)
        .Field("batteryText", &PauseMenu::batteryText)
        .Field("hapticsText", &PauseMenu::hapticsText)
        .Field("menuPage", &PauseMenu::menuPage)
        .Field("settingsPage", &PauseMenu::settingsPage)
        .Field("clickSound", &PauseMenu::clickSound)
        .Field("isPaused", &PauseMenu::isPaused)
        .Method("Pause", &PauseMenu::Pause)
        .Method("Resume", &PauseMenu::Resume)
        .Method("TogglePause", &PauseMenu::TogglePause)
        .Method("Restart", &PauseMenu::Restart)
        .Method("ToggleSound", &PauseMenu::ToggleSound)
        .Method("ToggleReducedMotion", &PauseMenu::ToggleReducedMotion)
        .Method("ToggleBatterySaver", &PauseMenu::ToggleBatterySaver)
        .Method("ToggleHaptics", &PauseMenu::ToggleHaptics)
        .Method("OpenSettings", &PauseMenu::OpenSettings)
        .Method("CloseSettings", &PauseMenu::CloseSettings);
}
