// The social SDK stand-in: initialisation only (the game uses nothing else of it).
#pragma once

#include <functional>

namespace eng::sdk {

class SocialSdk {
  public:
    /// Initialises; `onInitialized` (optional) is called at once with true. A second call warns.
    static void Initialize(const std::function<void(bool)>& onInitialized = {});
    static bool IsInitialized();
};

}  // namespace eng::sdk
