// The state behind the SDK stand-ins, one per engine: the analytics record, the app version,
// which SDKs were initialised and in what order. The app installs it with its settings; made
// lazily (memory only, the build's version) when the game starts without it, as in tests.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/Engine.h"
#include "sdk/AnalyticsLog.h"

namespace eng::sdk {

struct SdkSettings {
    /// Where analytics lines go; empty keeps them in memory only.
    std::string analyticsPath;
    /// The application's version string; empty: the build's project version.
    std::string appVersion;
    /// Events the record keeps in memory (the file keeps them all).
    size_t keptEvents = AnalyticsLog::kKeptEvents;
};

class SdkServices : public Subsystem {
  public:
    explicit SdkServices(SdkSettings settings);

    AnalyticsLog& analytics() { return log_; }
    const std::string& appVersion() const { return settings_.appVersion; }

    bool analyticsInitialized = false;
    bool socialInitialized = false;
    /// "analytics", "social": in the order they were initialised.
    std::vector<std::string> initOrder;
    /// Events refused (before initialisation, or malformed).
    int droppedEvents = 0;

  private:
    SdkSettings settings_;
    AnalyticsLog log_;
};

/// Installs the SDK state with the app's settings (before the first SDK call).
SdkServices& Install(Engine& engine, SdkSettings settings);
/// The current engine's SDK state, made in memory on first use when none was installed.
SdkServices& Services();
/// The application's version string (the build's project version unless the app gave one).
const std::string& AppVersion();

}  // namespace eng::sdk
