// Chooses the tutorial of the level being played: the first Tutorial on its own object on the
// first level, the second on the second level, none after. A level template that lists its
// targets (TutorialPoints) hands them to the chosen tutorial, so a template only names its pieces.
#pragma once

#include "core/Engine.h"

class GameController;
class Tutorial;

class TutorialManager : public eng::Component {
public:
    /// The game controller's single instance, taken when first enabled.
    eng::Ref<GameController> gameController;
    /// The tutorial that was switched on, or empty.
    eng::Ref<Tutorial> activeTutorial;

    /// The cached manager; when the cache is empty or destroyed, the first active one in the
    /// loaded scenes (cached). nullptr when there is none.
    static TutorialManager* instance();

    void OnFirstEnable() override;
    /// The tutorial that was switched on, or nullptr.
    Tutorial* GetActiveTutorial() const { return activeTutorial.get(); }

private:
    static inline eng::Ref<TutorialManager> _instance;
};
