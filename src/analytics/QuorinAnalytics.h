// The one point through which the game reports level starts and completions to the analytics
// SDK; it also starts the social SDK. Placed at the root of a scene, it survives loads.
#pragma once

#include <string>

#include "core/Engine.h"

namespace Quorin::Analytics {

class QuorinAnalytics : public eng::Component {
public:
    /// The registered hook, else the first active one in the loaded scenes (cached); nullptr
    /// when there is none.
    static QuorinAnalytics* instance();

    /// A level started; levelNumber is the level counter (levels completed before it).
    void OnGameStart(int levelNumber);
    /// A level was completed; levelNumber is the counter before it is raised.
    void OnGameComplete(int levelNumber);

    /// The level counter as the events carry it: at least five digits, zero padded.
    static std::string FormatLevel(int levelNumber);

    void OnCreate() override;

private:
    void Init();
    void InstantiateAnalyticsObject();

    static inline eng::Ref<QuorinAnalytics> _instance;
};

}  // namespace Quorin::Analytics
