// SocialSdk: records its initialisation in SdkServices.
#include "sdk/SocialSdk.h"

#include "core/Log.h"
#include "sdk/SdkServices.h"

namespace eng::sdk {

// Marks the social SDK as initialised in the engine's shared SdkServices; a repeated call returns
// without running its callback.
void SocialSdk::Initialize(const std::function<void(bool)>& onInitialized) {
    SdkServices& s = Services();
    if (s.socialInitialized) {
        log::Warning("Social: already initialised.");
        return;
    }
    // Set before the callback runs, so IsInitialized() is already true inside it.
    s.socialInitialized = true;
    s.initOrder.push_back("social");
    log::Info("Social: initialised.");
    if (onInitialized) onInitialized(true);
}

bool SocialSdk::IsInitialized() {
    return Services().socialInitialized;
}

}  // namespace eng::sdk
