/*
 * Creation registers the hook and then starts both SDKs; after that, level starts and completions
 * go out as progression events carrying the app version and the padded level.
 */
#include "analytics/QuorinAnalytics.h"

#include <fmt/format.h>

#include <stdexcept>

#include "sdk/AnalyticsSdk.h"
#include "sdk/SdkServices.h"
#include "sdk/SocialSdk.h"

namespace Quorin::Analytics {

QuorinAnalytics* QuorinAnalytics::instance() {
    if (QuorinAnalytics* cached = _instance.get()) return cached;
    QuorinAnalytics* found = eng::FindObjectOfType<QuorinAnalytics>();
    // A miss is not cached, so each call searches the scenes again until a hook is found.
    if (found) _instance = found;
    return found;
}

void QuorinAnalytics::OnCreate() {
    // The check comes first, so a parented object throws before it is registered or either SDK
    // starts.
    if (transform().parent()) throw std::runtime_error("Add QuorinAnalytics prefab to the root level.");
    _instance = this;
    eng::scenes::SurviveLoads(gameObject());
    Init();
}

void QuorinAnalytics::Init() {
    InstantiateAnalyticsObject();
    eng::sdk::SocialSdk::Initialize();
}

void QuorinAnalytics::InstantiateAnalyticsObject() {
    eng::sdk::AnalyticsSdk::CreateOnNewObject();
    eng::sdk::AnalyticsSdk::Initialize();
}

// 7 gives "00007", while 123456 keeps all six digits.
std::string QuorinAnalytics::FormatLevel(int levelNumber) { return fmt::format("{:05d}", levelNumber); }

void QuorinAnalytics::OnGameStart(int levelNumber) {
    eng::sdk::AnalyticsSdk::AddProgressionEvent(eng::sdk::ProgressionStatus::Start,
                                               eng::sdk::AppVersion(), FormatLevel(levelNumber));
}

void QuorinAnalytics::OnGameComplete(int levelNumber) {
    eng::sdk::AnalyticsSdk::AddProgressionEvent(eng::sdk::ProgressionStatus::Complete,
                                               eng::sdk::AppVersion(), FormatLevel(levelNumber));
}

}  // namespace Quorin::Analytics
