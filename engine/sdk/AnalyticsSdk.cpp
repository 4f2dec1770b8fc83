// AnalyticsSdk: the stand-in's behaviour over SdkServices.
#include "sdk/AnalyticsSdk.h"

#include "core/Engine.h"
#include "core/Log.h"
#include "core/Scene.h"
#include "sdk/SdkServices.h"

namespace eng::sdk {

AnalyticsSdk& AnalyticsSdk::CreateOnNewObject() {
    GameObject& go = CreateGameObject(kObjectName);
    scenes::SurviveLoads(go);
    return *go.AddComponent<AnalyticsSdk>();
}

// The refusals come before any state changes, so a call that fails for lack of the component can
// be repeated once CreateOnNewObject has run.
void AnalyticsSdk::Initialize() {
    SdkServices& s = Services();
    if (s.analyticsInitialized) {
        log::Warning("Analytics: already initialised.");
        return;
    }
    if (!FindObjectOfType<AnalyticsSdk>()) {
        log::Warning(
            "Analytics: cannot initialise without an AnalyticsSdk component in the scene.");
        return;
    }
    s.analyticsInitialized = true;
    s.initOrder.push_back("analytics");
    AnalyticsEvent e;
    e.kind = "init";
    e.appVersion = s.appVersion();
    s.analytics().Append(std::move(e));
    log::Info(fmt::format("Analytics: initialised (version '{}').", s.appVersion()));
}

// Even this query goes through Services(), which creates the in-memory state when none is
// installed.
bool AnalyticsSdk::IsInitialized() {
    return Services().analyticsInitialized;
}

void AnalyticsSdk::AddProgressionEvent(ProgressionStatus status, const std::string& progression01,
                                       const std::string& progression02,
                                       const std::string& progression03) {
    SdkServices& s = Services();
    // The first rule broken names the problem. Levels must be filled from the left: ("world", "",
    // "boss") is dropped, while ("world", "", "") passes.
    const char* problem = nullptr;
    if (!s.analyticsInitialized)
        problem = "the SDK is not initialised";
    else if (progression01.empty())
        problem = "progression01 is empty";
    else if (!progression03.empty() && progression02.empty())
        problem = "progression03 is given without progression02";
    if (problem) {
        // Dropped events are only counted and logged; they reach neither the file nor the events
        // kept in memory.
        ++s.droppedEvents;
        log::Warning(fmt::format("Analytics: progression event dropped: {}.", problem));
        return;
    }
    s.analytics().AppendProgression(status, progression01, progression02, progression03,
                                    s.appVersion());
}

}  // namespace eng::sdk
