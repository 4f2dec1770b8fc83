// SdkServices and its installation.
#include "sdk/SdkServices.h"

#include <stdexcept>

namespace eng::sdk {

// log_ reads settings_, not the moved-from parameter, so settings_ must stay declared before log_.
SdkServices::SdkServices(SdkSettings settings)
    : settings_(std::move(settings)), log_(settings_.analyticsPath, settings_.keptEvents) {
    if (settings_.appVersion.empty()) settings_.appVersion = MH_BUILD_VERSION;
}

// Must come before anything that calls Services(), since the state made there also counts as
// installed and makes this throw.
SdkServices& Install(Engine& engine, SdkSettings settings) {
    if (engine.Get<SdkServices>())
        throw std::logic_error("the SDK services are already installed in this engine");
    return engine.AddSubsystem<SdkServices>(std::move(settings));
}

SdkServices& Services() {
    Engine& engine = Engine::Current();
    if (auto* s = engine.Get<SdkServices>()) return *s;
    return engine.AddSubsystem<SdkServices>(SdkSettings{});
}

const std::string& AppVersion() {
    return Services().appVersion();
}

}  // namespace eng::sdk
