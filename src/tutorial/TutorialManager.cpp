/*
 * Picks one of the Tutorial components on its own object by the controller's level index, gives it
 * the level's targets and enables it. This happens once, on first enable, so the controller must
 * already hold its level index and level object by then.
 */
#include "tutorial/TutorialManager.h"

#include <string>

#include "core/Log.h"
#include "game/GameController.h"
#include "tutorial/Tutorial.h"
#include "tutorial/TutorialPoints.h"
#include "util/Need.h"

TutorialManager* TutorialManager::instance() {
    if (TutorialManager* cached = _instance.get()) return cached;
    TutorialManager* found = eng::FindObjectOfType<TutorialManager>();
    if (found) _instance = found;
    return found;
}

void TutorialManager::OnFirstEnable() {
    gameController = GameController::instance();
    GameController& gc = util::Need(gameController.get(), "GameController");
    const int index = gc.currLevelIndex;
    if (index != 0 && index != 1) return;

    std::vector<Tutorial*> tutorials = gameObject().GetComponents<Tutorial>();
    // With a single Tutorial and index 1, this warns about level 2 and leaves activeTutorial
    // empty.
    if (index >= static_cast<int>(tutorials.size())) {
        eng::log::Warning("TutorialManager on '" + gameObject().name() + "' has no tutorial for level " +
                          std::to_string(index + 1) + " (it carries " + std::to_string(tutorials.size()) +
                          ")");
        return;
    }
    Tutorial& chosen = *tutorials[static_cast<size_t>(index)];
    // The level being played names its own targets; the tutorial brings the prompt and the marker.
    if (eng::GameObject* level = gc.currLevelGO.get())
        if (auto* targets = level->GetComponentInChildren<TutorialPoints>()) chosen.points = targets->points;
    // The targets are handed over before enabling, which starts the routine that reads them.
    // Without a TutorialPoints in the level, the tutorial keeps its own list.
    activeTutorial = &chosen;
    chosen.SetEnabled(true);
}
