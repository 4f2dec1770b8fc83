#include "game/GameController.h"
#include "game/GameFeedback.h"

#include <algorithm>
#include <stdexcept>

#include "analytics/QuorinAnalytics.h"
#include "audio/AudioSource.h"
#include "camera/CameraController.h"
#include "collectibles/BonusStep.h"
#include "game/Reward.h"
#include "hud/LevelClearedPanel.h"
#include "hud/MotivationTextController.h"
#include "input/InputController.h"
#include "motion/Tween.h"
#include "platform/PrefsService.h"
#include "render/Camera.h"
#include "ui/Canvas.h"
#include "ui/CanvasGroup.h"
#include "ui/RectTransform.h"
#include "ui/Text.h"
#include "util/Need.h"

using eng::prefs::GetInt;
using eng::prefs::SetInt;
using eng::prefs::SetInts;
using Quorin::Analytics::QuorinAnalytics;

using util::Need;

void GameController::OnCreate() {
    // 1. Companions on this object and the HUD rectangles.
    mtc = GetComponent<MotivationTextController>();
    if (eng::ui::Canvas* c = canvas.get()) canvasRectTransform = c->GetComponent<eng::ui::RectTransform>();
    if (eng::GameObject* g = touchGesture.get())
        touchGestureRectTransform = g->GetComponent<eng::ui::RectTransform>();
    audioSources.clear();
    for (eng::AudioSource* s : gameObject().GetComponents<eng::AudioSource>()) audioSources.push_back(s);

    // 2-6. The level counter and which list entry to play.
    if (editorLevel != -1) SetInt("level", editorLevel);
    currLevelIndex = std::max(0, GetInt("level", 0));
    normLevelIndex = currLevelIndex;
    int failed = GetInt("failedLevel", -1);
    const int count = static_cast<int>(levelData.size());
    // A stored failed level outside the list (a shorter list after an update) counts as none.
    if (failed < 0 || failed >= count) failed = -1;
    if (failed == -1 && normLevelIndex > count - 1) {
        normLevelIndex = GetRandomLevelIndex();
        SetInt("lastLevel", normLevelIndex);
    }
    if (failed != -1 && editorLevel == -1) normLevelIndex = failed;

    // 7-10. The HUD.
    // In 64 bits: a counter at the 32-bit limit still shows one more, not a negative number.
    Need(levelText.get(), "levelText")
        .SetText("LEVEL " + std::to_string(static_cast<int64_t>(currLevelIndex) + 1));
    if (normLevelIndex < 0 || normLevelIndex >= count)
        throw std::out_of_range("levelData has no entry " + std::to_string(normLevelIndex));
    currLevelData = Need(levelData[static_cast<size_t>(normLevelIndex)], "levelData entry");
    eng::Transform* coinHolder = Need(goldIcon.get(), "goldIcon").transform().GetChild(0);
    coinText = Need(coinHolder, "goldIcon's first child").gameObject().GetComponent<eng::ui::Text>();
    coins = GetInt("coins", 0);
    Need(coinText.get(), "coin counter text").SetText(std::to_string(coins));

    // 11-14. The level, the start report, the first tap.
    BuildLevel(currLevelData);
    if (QuorinAnalytics* analytics = QuorinAnalytics::instance()) analytics->OnGameStart(currLevelIndex);
    Need(InputController::instance(), "InputController").pointerDown.Add(this, &GameController::OnPointerDown);
    gameState = GAME_STATE::LEVEL_START;
}

int GameController::GetRandomLevelIndex() {
    int last = GetInt("lastLevel", 0);
    const int count = static_cast<int>(levelData.size());
    // Entries 1 .. count-2 are drawn; with fewer than two of them the repeat rule cannot be
    // met, so the only candidate (or, with none, the last entry) is played.
    const int candidates = count - 2;
    if (candidates < 1) return std::max(0, count - 1);
    if (candidates == 1) return 1;
    int draw = eng::random::Range(1, count - 1);
    while (draw == last) draw = eng::random::Range(1, count - 1);
    return draw;
}

void GameController::BuildLevel(const eng::LevelData& level) {
    currColorSet = Need(level.colorSet, "colorSet");
    currColorSet.Init();
    eng::GameObject& levelObject = eng::Instantiate(Need(level.levelPrefab.get(), "levelPrefab"));
    currLevelGO = &levelObject;
    eng::Transform& ragdoll = Need(levelObject.transform().Find("Ragdoll"), "child Ragdoll");
    eng::Transform& head = Need(ragdoll.Find("Head"), "child Ragdoll/Head");
    Need(GetComponent<CameraController>(), "CameraController").SetTarget(&head, nullptr);
}

void GameController::OnPointerDown(eng::Vec2) {
    isMouseDown = true;
    if (gameState != GAME_STATE::LEVEL_START) return;
    gameState = GAME_STATE::LEVEL_PLAYING;
    // Listeners may add more while being called; those wait for a later start (there is none).
    const size_t n = onStart.size();
    for (size_t i = 0; i < n; ++i) eng::Guarded(this, "onStart", [&] { onStart[i](); });
}

void GameController::OnLevelEnd() {
    if (gameState != GAME_STATE::LEVEL_PLAYING) return;
    gameState = GAME_STATE::LEVEL_BONUS;
    if (QuorinAnalytics* analytics = QuorinAnalytics::instance()) analytics->OnGameComplete(currLevelIndex);
    currLevelIndex = game::SaturatingAdd(currLevelIndex, 1);
    // The raised counter, the cleared failure and the reward reach the disk in one atomic
    // write, so a kill at any moment leaves either the state before the finish or the state
    // after the reward. The cleared panel shows that reward 2 s later and stores it again only
    // when a bonus step changed it.
    SetInts({{"level", currLevelIndex},
             {"failedLevel", -1},
             {"coins", game::SaturatingAdd(coins, game::LevelReward(currLevelIndex, 0))}});
    if (GameFeedback* feedback = GetComponent<GameFeedback>()) feedback->Finished();
    StartRoutine(FireConfetti());
    ++pendingClearedPanels;
    StartRoutine(ShowLevelClearedPanel(0));
}

bool GameController::LevelFinished() const {
    return gameState == GAME_STATE::LEVEL_BONUS || gameState == GAME_STATE::LEVEL_COMPLETE ||
           gameState == GAME_STATE::LEVEL_COMPLETE_CHECK ||
           gameState == GAME_STATE::LEVEL_COMPLETE_PANEL;
}

void GameController::OnLevelFailed() {
    if (gameState == GAME_STATE::LEVEL_FAIL) return;
    // A level once finished stays won: a hazard or a fall after the finish must neither store
    // it as failed nor lay the failed panel over the cleared one.
    if (LevelFinished()) return;
    gameState = GAME_STATE::LEVEL_FAIL;
    StartRoutine(ShowLevelFailedPanel());
    SetInt("failedLevel", normLevelIndex);
}

void GameController::OnLevelBonusCollected(const BonusStep& bonusStep) {
    if (gameState != GAME_STATE::LEVEL_BONUS) return;
    gameState = GAME_STATE::LEVEL_COMPLETE;
    reportedBonusIndex_ = std::max(reportedBonusIndex_, bonusStep.index);
    ++pendingClearedPanels;
    StartRoutine(ShowLevelClearedPanel(bonusStep.index));
    StartRoutine(FireConfetti());
}

void GameController::RestartLevel() {
    eng::tween::KillAll(false);
    eng::scenes::Load("Main");
}

void GameController::GotoNextLevel() {
    continuing_ = true;
    StartRoutine(GotoNextLevelCoroutine());
}

eng::Routine GameController::GotoNextLevelCoroutine() {
    co_await eng::Wait(2.9f);
    RestartLevel();
}

eng::Routine GameController::ShowLevelClearedPanel(int bonusIndex) {
    co_await eng::Wait(2.0f);
    // Counted off before anything can fail, so a broken panel never holds the attempt open.
    pendingClearedPanels = std::max(0, pendingClearedPanels - 1);
    eng::GameObject& panelObject = Need(levelClearedPanel.get(), "levelClearedPanel");
    LevelClearedPanel& panel = Need(panelObject.GetComponent<LevelClearedPanel>(), "LevelClearedPanel");
    int reward = game::LevelReward(currLevelIndex, bonusIndex);
    int prevCoins = coins;
    currLevelCoins = reward;
    // A bonus step reached before this panel (its own sequence shows it 2 s after the landing)
    // is shown from the start: the panel counts once, to the total the bonus will store.
    panel.SetCoins(prevCoins, game::LevelReward(currLevelIndex, std::max(bonusIndex, reportedBonusIndex_)));
    // A player who has already continued does not get the panel back; the reward is stored.
    if (!continuing_) panelObject.SetActive(true);
    gameState = GAME_STATE::LEVEL_COMPLETE_PANEL;
    shownBonusIndex = bonusIndex;
    SaveScore();
    eng::ui::CanvasGroup& group =
        Need(Need(topBar.get(), "topBar").GetComponent<eng::ui::CanvasGroup>(), "topBar's CanvasGroup");
    eng::Ref<eng::ui::CanvasGroup> groupRef(&group);
    eng::tween::To([groupRef] { return groupRef->alpha; },
                   [groupRef](float a) { groupRef->alpha = a; }, 0.0f, 0.4f, group);
}

void GameController::SaveScore() {
    const int total = game::SaturatingAdd(coins, currLevelCoins);
    if (!eng::prefs::HasKey("coins") || GetInt("coins", 0) != total) SetInt("coins", total);
}

eng::Routine GameController::ShowLevelFailedPanel() {
    co_await eng::Wait(0.8f);
    Need(levelFailedPanel.get(), "levelFailedPanel").SetActive(true);
    gameState = GAME_STATE::LEVEL_FAILED_PANEL;
    if (GameFeedback* feedback = GetComponent<GameFeedback>()) feedback->FailedPanelShown();
}

eng::Routine GameController::FireConfetti() {
    co_await eng::Wait(0.7f);
    eng::Camera& camera = Need(eng::Camera::main(), "main camera");
    eng::Transform& camTransform = camera.transform();
    eng::GameObject& confetti = eng::Instantiate(Need(endParticles.get(), "endParticles"), &camTransform);
    confetti.transform().SetPosition(camTransform.position() + 4.0f * camTransform.forward());
    eng::Destroy(confetti, 3.0f);
    if (GameFeedback* feedback = GetComponent<GameFeedback>()) feedback->ConfettiFired();
}
