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
    // The keys have no button to click under the finger: the menu clicks for them.
    if (eng::input::GetBackDown()) {
        if (isPaused ? Close() : Open()) Click();
    } else if (eng::input::FocusLost()) {
        Open();  // nobody is there to hear a click
    }
}

void PauseMenu::Pause() { Open(); }

bool PauseMenu::Open() {
    if (isPaused || !CanPause()) return false;
    isPaused = true;
    ShowSettings();
    Need(panel.get(), "panel").SetActive(true);
    eng::time::SetPaused(true);
    return true;
}

void PauseMenu::Resume() { Close(); }

bool PauseMenu::Close() {
    if (!isPaused) return false;
    isPaused = false;
    Need(panel.get(), "panel").SetActive(false);
    eng::time::SetPaused(false);
    return true;
}

void PauseMenu::TogglePause() {
    if (isPaused)
        Resume();
    else
        Pause();
}

void PauseMenu::Restart() {
    isPaused = false;
    eng::time::SetPaused(false);
    Need(gameController_.get(), "GameController").RestartLevel();
}

void PauseMenu::ToggleSound() {
    settings::SetMuted(!settings::Muted());
    ShowSettings();
    // The button clicked while the sound was still off: the sound coming back is heard now.
    if (!settings::Muted()) Click();
}

void PauseMenu::ToggleReducedMotion() {
    settings::SetReducedMotion(!settings::ReducedMotion());
    ShowSettings();
}

void PauseMenu::ToggleBatterySaver() {
    settings::SetBatterySaver(!settings::BatterySaver());
    ShowSettings();
}

void PauseMenu::ToggleHaptics() {
    settings::SetHaptics(!settings::Haptics());
    ShowSettings();
}

void PauseMenu::ShowSettings() {
    Need(soundText.get(), "soundText").SetText(settings::Muted() ? "SOUND: OFF" : "SOUND: ON");
    Need(motionText.get(), "motionText")
        .SetText(settings::ReducedMotion() ? "REDUCED MOTION: ON" : "REDUCED MOTION: OFF");
    if (eng::ui::Text* t = batteryText.get())
        t->SetText(settings::BatterySaver() ? "BATTERY SAVER: ON" : "BATTERY SAVER: OFF");
    if (eng::ui::Text* t = hapticsText.get())
        t->SetText(settings::Haptics() ? "VIBRATION: ON" : "VIBRATION: OFF");
}

void PauseMenu::Click() {
    if (!clickSound) return;
    Need(GetComponent<eng::AudioSource>(), "AudioSource").PlayOneShot(clickSound, 1.0f);
}

void PauseMenu::OnDestroy() {
    // The scene goes away while paused (a reload): the next one must not start paused.
    if (isPaused && eng::Engine::TryCurrent()) eng::time::SetPaused(false);
}
