#include "hud/PauseMenu.h"

#include <vector>

#include "audio/AudioSource.h"
#include "game/GameController.h"
#include "game/Settings.h"
#include "platform/Input.h"
#include "ui/RectTransform.h"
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
    // The keys have no button to click under the finger: the menu clicks for them. From the
    // settings page the back key goes back to the menu.
    if (eng::input::GetBackDown()) {
        if (SettingsShown()) {
            CloseSettings();
            Click();
        } else if (isPaused ? Close() : Open()) {
            Click();
        }
    } else if (eng::input::FocusLost()) {
        Open();  // nobody is there to hear a click
    }
}

void PauseMenu::Pause() { Open(); }

bool PauseMenu::OffersRestart() const {
    const GameController* gc = gameController_.get();
    return !gc || !gc->LevelFinished();
}

void PauseMenu::LayOutRestart(bool offered) {
    eng::GameObject* button = restartButton.get();
    if (!button || offered == restartShown_) return;
    restartShown_ = offered;
    auto* rect = dynamic_cast<eng::ui::RectTransform*>(&button->transform());
    eng::Transform* window = button->transform().parent();
    if (!rect || !window) {
        button->SetActive(offered);
        return;
    }
    // The buttons below it move up by the step from it to the next one, and the window
    // shrinks by as much, so no hole is left where it was.
    float gap = 0.0f;
    std::vector<eng::ui::RectTransform*> below;
    for (eng::Transform* t : window->children()) {
        auto* r = dynamic_cast<eng::ui::RectTransform*>(t);
        if (!r || r == rect || r->anchoredPosition.y >= rect->anchoredPosition.y) continue;
        below.push_back(r);
        const float step = rect->anchoredPosition.y - r->anchoredPosition.y;
        if (gap == 0.0f || step < gap) gap = step;
    }
    const float shift = offered ? -gap : gap;
    for (eng::ui::RectTransform* r : below)
        r->SetAnchoredPosition(r->anchoredPosition + eng::Vec2(0.0f, shift));
    if (auto* w = dynamic_cast<eng::ui::RectTransform*>(window))
        w->SetSizeDelta(w->sizeDelta - eng::Vec2(0.0f, shift));
    button->SetActive(offered);
}

bool PauseMenu::Open() {
    if (isPaused || !CanPause()) return false;
    isPaused = true;
    LayOutRestart(OffersRestart());
    ShowSettings();
    ShowPage(false);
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
    if (!OffersRestart()) {
        // Won already: a reload would open the next level and skip the cleared panel.
        Close();
        return;
    }
    isPaused = false;
    eng::time::SetPaused(false);
    Need(gameController_.get(), "GameController").RestartLevel();
}

void PauseMenu::OpenSettings() {
    ShowSettings();
    ShowPage(true);
}

void PauseMenu::CloseSettings() { ShowPage(false); }

bool PauseMenu::SettingsShown() const {
    const eng::GameObject* page = settingsPage.get();
    return isPaused && page && page->activeSelf();
}

void PauseMenu::ShowPage(bool settings) {
    eng::GameObject* page = settingsPage.get();
    if (!page) return;  // a panel of one page
    page->SetActive(settings);
    if (eng::GameObject* menu = menuPage.get()) menu->SetActive(!settings);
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
