// The analytics SDK stand-in, used the way such SDKs are: a component on an object of its own
// that survives loads, a static initialisation, then progression events (start, complete,
// fail) with up to three progression levels. Events go to the analytics record
// (sdk/AnalyticsLog.h); nothing is sent anywhere.
#pragma once

#include <string>

#include "core/Component.h"
#include "sdk/AnalyticsLog.h"

namespace eng::sdk {

class AnalyticsSdk : public Component {
  public:
    /// Name of the object CreateOnNewObject makes.
    static constexpr const char* kObjectName = "AnalyticsSdk";

    /// Makes a root object named kObjectName that survives loads, with this component.
    static AnalyticsSdk& CreateOnNewObject();
    /// Starts the SDK: needs an AnalyticsSdk component in the loaded scenes. Records an
    /// "init" event; a second call only warns.
    static void Initialize();
    static bool IsInitialized();
    /// Records a progression event. progression01 is required; progression03 needs
    /// progression02. Events before Initialize, or malformed ones, are dropped with a warning.
    static void AddProgressionEvent(ProgressionStatus status, const std::string& progression01,
                                    const std::string& progression02 = "",
                                    const std::string& progression03 = "");
};

}  // namespace eng::sdk
