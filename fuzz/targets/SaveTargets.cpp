// Targets for what the game reads back that it or a player wrote: replays, input scripts and
// the preference file.
#include <map>
#include <string>

#include "app/Session.h"
#include "platform/InputScript.h"
#include "platform/PrefsStore.h"

namespace fuzz {

int FuzzReplay(const uint8_t* data, size_t size) {
    app::Replay replay;
    std::string error;
    if (replay.FromJson(std::string(reinterpret_cast<const char*>(data), size), error)) {
        // A replay that reads is played: its script is walked and written back.
        (void)replay.input.events();
        (void)replay.ToJson();
    }
    return 0;
}

int FuzzInputScript(const uint8_t* data, size_t size) {
    eng::input::InputScript script;
    std::string error;
    if (script.FromText(std::string(reinterpret_cast<const char*>(data), size), error))
        (void)script.ToText();
    return 0;
}

int FuzzPrefs(const uint8_t* data, size_t size) {
    std::map<std::string, int32_t> values;
    std::string why;
    (void)eng::PrefsStore::Parse(std::string(reinterpret_cast<const char*>(data), size), values,
                                 why);
    return 0;
}

}  // namespace fuzz
