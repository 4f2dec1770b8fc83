// Pause and settings: the HUD's pause button, the Escape or back key, or the window losing the
// focus open a panel and pause the game (simulation, timed routines, tweens, sound); the panel
// resumes, restarts the level, and opens its settings page, which switches the sound, reduced
// motion, the battery saver and vibration (kept in the preference store, see game/Settings.h).
// Two short pages rather than one long one: each fits below the HUD's top row on a phone held
// sideways with its buttons a fingertip tall. Presses on the button and the panel never reach the
// game (they are the UI's; the panel carries BlocksGameInput). Nothing pauses once an end panel
// is up.
#pragma once

#include "core/Engine.h"

namespace eng {
class AudioClip;
namespace ui {
class Text;
}
}  // namespace eng
class GameController;

class PauseMenu : public eng::Component {
  public:
    /// Runs in paused frames: it listens for the key that resumes.
    static constexpr bool kRunsWhilePaused = true;

    /// The HUD button that pauses; hidden once the level's end panel is up.
    eng::Ref<eng::GameObject> pauseButton;
    /// The panel shown while paused (inactive as authored).
    eng::Ref<eng::GameObject> panel;
    /// The panel's restart button: not offered once the finish is reached (a restart then
    /// would start the next level and lose the cleared panel). The buttons below it close up.
    eng::Ref<eng::GameObject> restartButton;
    /// The labels of the switches, rewritten to show the current choice (the last two are
    /// optional: a panel without them offers the two others only).
    eng::Ref<eng::ui::Text> soundText;
    eng::Ref<eng::ui::Text> motionText;
    eng::Ref<eng::ui::Text> batteryText;
    eng::Ref<eng::ui::Text> hapticsText;
    /// The panel's pages: the menu (resume, restart, settings) and the settings. Optional: a
    /// panel without a settings page shows everything at once.
    eng::Ref<eng::GameObject> menuPage;
    eng::Ref<eng::GameObject> settingsPage;
    /// Played when the back key opens or closes the panel and when the sound comes back on
    /// (the buttons click for themselves), on this object's AudioSource.
    const eng::AudioClip* clickSound = nullptr;
    /// The game is paused by this menu.
    bool isPaused = false;

    /// Opens the panel and pauses, unless already paused or the level's end panel is up.
    void Pause();
    /// Closes the panel and lets the game go on from where it stood.
    void Resume();
    /// Pause or Resume, whichever applies (the back key).
    void TogglePause();
    /// Resumes and reloads the level at once; once the level is won it only resumes, and the
    /// cleared panel comes as it would have.
    void Restart();
    void ToggleSound();
    void ToggleReducedMotion();
    void ToggleBatterySaver();
    void ToggleHaptics();
    /// The settings page in place of the menu, and back.
    void OpenSettings();
    void CloseSettings();
    bool SettingsShown() const;
    /// Whether a pause may begin now (not once an end panel is up).
    bool CanPause() const;

    void OnFirstEnable() override;
    void Update(float dt) override;
    void OnDestroy() override;

    /// Whether the panel offers a restart now (not from the finish on).
    bool OffersRestart() const;

  private:
    bool Open();
    /// Shows or hides the restart button and closes the gap it leaves.
    void LayOutRestart(bool offered);
    void ShowPage(bool settings);
    bool Close();
    void ShowSettings();
    void Click();

    eng::Ref<GameController> gameController_;
    bool restartShown_ = true;
};
