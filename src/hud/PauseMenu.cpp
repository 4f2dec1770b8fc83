#include "hud/PauseMenu.h"

#include "audio/AudioSource.h"
#include "game/GameController.h"
#include "game/Settings.h"
#include "platform/Input.h"
#include "ui/Text.h"
#include "util/Need.h"

using util::Need;

void PauseMenu::OnFirstEnable() {
    gameController_ = GameController::instance();
    Need(panel.get(), "panel").SetActive(false);
    ShowSettings();
}

bool PauseMenu::CanPause() const {
    const GameController* gc = gameController_.get();
    if (!gc) return true;
    return gc->gameState != GAME_STATE::LEVEL_COMPLETE_PANEL &&
           gc->gameState != GAME_STATE::LEVEL_FAILED_PANEL;
}

void PauseMenu::Update(float) {
    if (eng::GameObject* button = pauseButton.get(); button && !CanPause() && button->activeSelf())
        button->SetActive(false);
    if (eng::input::GetBackDown())
        TogglePause();
    else if (eng::input::FocusLost())
        Open(false);  // nobody is there to hear a click
}

void PauseMenu::Pause() { Open(true); }

void PauseMenu::Open(bool click) {
    if (isPaused || !CanPause()) return;
    isPaused = true;
    ShowSettings();
    Need(panel.get(), "panel").SetActive(true);
    eng::time::SetPaused(true);
    if (click) Click();
}

void PauseMenu::Resume() {
    if (!isPaused) return;
    isPaused = false;
    Need(panel.get(), "panel").SetActive(false);
    eng::time::SetPaused(false);
    Click();
}

void PauseMenu::TogglePause() {
    if (isPaused)
        Resume();
    else
        Pause();
}

void PauseMenu::Restart() {
    Click();
    isPaused = false;
    eng::time::SetPaused(false);
    Need(gameController_.get(), "GameController").RestartLevel();
}

void PauseMenu::ToggleSound() {
    settings::SetMuted(!settings::Muted());
    ShowSettings();
    Click();  // silent when the sound just went off
}

void PauseMenu::ToggleReducedMotion() {
    settings::SetReducedMotion(!settings::ReducedMotion());
    ShowSettings();
    Click();
}

void PauseMenu::ShowSettings() {
    Need(soundText.get(), "soundText").SetText(settings::Muted() ? "SOUND: OFF" : "SOUND: ON");
    Need(motionText.get(), "motionText")
        .SetText(settings::ReducedMotion() ? "REDUCED MOTION: ON" : "REDUCED MOTION: OFF");
}

void PauseMenu::Click() {
    if (!clickSound) return;
    Need(GetComponent<eng::AudioSource>(), "AudioSource").PlayOneShot(clickSound, 1.0f);
}

void PauseMenu::OnDestroy() {
    // The scene goes away while paused (a reload): the next one must not start paused.
    if (isPaused && eng::Engine::TryCurrent()) eng::time::SetPaused(false);
}
