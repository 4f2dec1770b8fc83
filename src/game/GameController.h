// The spine of the game: chooses and builds the level from the stored progress, holds the game
// state, starts play on the first tap, and runs the end-of-level sequences and the reward.
// One lives in "Main"; everyone reaches it through GameController::instance().
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "content/LevelData.h"
#include "core/Engine.h"
#include "game/GameState.h"
#include "util/SingletonBehaviour.h"

namespace eng {
class AudioClip;
class AudioSource;
class Material;
namespace ui {
class Canvas;
class Image;
class RectTransform;
class Text;
}  // namespace ui
}  // namespace eng
class BonusStep;
class MotivationTextController;
class PlayerController;

class GameController : public Quorin::SingletonBehaviour<GameController> {
public:
    eng::Ref<eng::ui::Text> levelText;
    eng::Ref<eng::ui::Text> instructionsText;
    eng::Ref<eng::ui::Text> killCount;
    std::shared_ptr<eng::Material> circleMaterial;
    std::shared_ptr<eng::Material> waterMaterial;
    std::shared_ptr<eng::Material> head1Material;
    std::shared_ptr<eng::Material> head2Material;
    std::shared_ptr<eng::Material> fogPlaneMaterial;
    std::shared_ptr<eng::Material> hitParticlesMaterial;
    eng::Ref<eng::GameObject> levelClearedPanel;
    eng::Ref<eng::GameObject> levelFailedPanel;
    /// Template of the coin pick-up effect, handed out by the object pool.
    eng::Ref<eng::GameObject> coinParticles;
    eng::Ref<eng::Transform> buttons;
    eng::Ref<eng::ui::Image> goalImage;
    eng::Ref<eng::GameObject> touchGesture;
    eng::Ref<eng::GameObject> joystickTutorial;
    eng::Ref<eng::GameObject> placeHolder;
    /// The top HUD bar (with a canvas group), faded out when the cleared panel opens.
    eng::Ref<eng::GameObject> topBar;
    eng::Ref<eng::Transform> crosshair;
    /// Template of the flying plus-number text.
    eng::Ref<eng::ui::Text> floatingPointPrefab;
    eng::Ref<eng::GameObject> goldIcon;
    /// The level list, in play order.
    std::vector<const eng::LevelData*> levelData;
    /// Levels completed so far (stored "level"); the shown level number is this plus 1.
    int currLevelIndex = 0;
    /// When not -1, the level counter is forced to this value at every start-up.
    int editorLevel = -1;
    /// Confetti template, created in front of the camera after a finish.
    eng::Ref<eng::GameObject> endParticles;
    eng::Ref<eng::ui::Canvas> canvas;
    std::vector<const eng::AudioClip*> bounceSounds;
    const eng::AudioClip* deathSound = nullptr;
    const eng::AudioClip* coinSound = nullptr;
    const eng::AudioClip* levelClearSound = nullptr;
    const eng::AudioClip* shootSound = nullptr;
    eng::Ref<eng::Transform> goldTarget;
    eng::Ref<eng::Transform> finishLine;
    float levelLength = 0;

    /// Called once, in the order added, when the first tap starts the level.
    std::vector<std::function<void()>> onStart;
    /// Stored coin total when the level started; not changed during the level.
    int coins = 0;
    /// Coins of this attempt; replaced by the reward when the cleared panel opens.
    int currLevelCoins = 0;
    bool isMouseDown = false;
    /// Index into levelData of the level being played.
    int normLevelIndex = -1;
    GAME_STATE gameState = GAME_STATE::LEVEL_START;
    bool isFinished = false;
    /// The bonus index the cleared panel was last shown with (0 before it is shown).
    int shownBonusIndex = 0;
    /// Cleared-panel sequences started and not yet shown: a bonus report after the finish
    /// shows the panel a second time, and the attempt is over only after that.
    int pendingClearedPanels = 0;

    // Set at start-up.
    eng::LevelData currLevelData;
    eng::Ref<eng::GameObject> currLevelGO;
    eng::ColorSet currColorSet;
    eng::Ref<MotivationTextController> mtc;
    std::vector<eng::Ref<eng::AudioSource>> audioSources;
    eng::Ref<eng::ui::Text> coinText;
    eng::Ref<eng::ui::RectTransform> canvasRectTransform;
    eng::Ref<eng::ui::RectTransform> touchGestureRectTransform;
    eng::Ref<PlayerController> playerController;

    void OnCreate() override;

    void BuildLevel(const eng::LevelData& level);
    /// The ragdoll touched the finish.
    void OnLevelEnd();
    /// Time in the air ran out, or a hazard was touched.
    /// The finish was reached in this attempt (bonus phase, completion, cleared panel).
    bool LevelFinished() const;
    void OnLevelFailed();
    /// A bonus step was reached after the finish.
    void OnLevelBonusCollected(const BonusStep& bonusStep);
    /// Reloads "Main" at once.
    void RestartLevel();
    /// Reloads "Main" after 2.9 s.
    void GotoNextLevel();

    eng::Routine ShowLevelClearedPanel(int bonusIndex);
    eng::Routine ShowLevelFailedPanel();
    eng::Routine FireConfetti();
    /// Stores the coin total ("coins" = coins + currLevelCoins) when it differs from the one
    /// stored at the finish.
    void SaveScore();

    // Coin feedback during play (GameControllerCoins.cpp).
    /// A coin was touched at this world point: pooled effect and sound.
    void InstantiateCoinParticles(const eng::Vec3& position);
    /// A coin has flown into the coin icon (the argument is not used).
    void OnCoinCollected(eng::Transform* coin);
    void AddScore(int score);
    /// Shows coins + currLevelCoins on the coin counter.
    void UpdateScore();
    /// Puts the tap prompt over this world point.
    void PlaceTapGesture(const eng::Vec3& position);
    /// A "+value" text that flies from this world point into the coin icon.
    void InitFloatingPoint(const eng::Vec3& position, int value);
    /// The HUD position (canvas centre as origin) of a world point seen by the main camera.
    eng::Vec2 WorldToHud(const eng::Vec3& position) const;

private:
    /// The bonus index of the step reached after the finish (0 before one is).
    int reportedBonusIndex_ = 0;
    /// The player has left the cleared panel for the next level.
    bool continuing_ = false;
    int GetRandomLevelIndex();
    void OnPointerDown(eng::Vec2 position);
    eng::Routine GotoNextLevelCoroutine();
    void PulseGold();
    eng::Routine DisableCoroutine(eng::Ref<eng::GameObject> obj, float delay);
    eng::Routine PulseGoldCoroutine(int value, eng::Ref<eng::GameObject> temp);
};
