// Hot reload for level designers: F5 in the window (or, with --watch, any change of a file under
// the asset folder) reads the level's files afresh from disk and starts the attempt over with
// them. A file that fails to load leaves the running level as it is; the error, naming the file
// and the JSON path, goes to the log and onto the screen until a reload succeeds.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>

#include "core/Engine.h"

class GameController;
namespace eng::ui {
class Text;
}

namespace app {

class HotReload {
public:
    /// `watch`: also reload when a file under the asset folder changes (looked at twice a second).
    explicit HotReload(bool watch);
    ~HotReload();
    HotReload(const HotReload&) = delete;
    HotReload& operator=(const HotReload&) = delete;

    /// Call after every frame: notes the start of each attempt and reloads on F5 or a change.
    void AfterFrame();
    /// Reloads the level's files and restarts the attempt; false (the error shown and logged)
    /// when a file failed to load, and the running level goes on.
    bool Reload();
    /// The last failure shown ("" after a reload that worked).
    const std::string& error() const { return error_; }

private:
    struct Stamp {
        std::filesystem::file_time_type time;
        uintmax_t size = 0;
        bool operator!=(const Stamp& o) const { return time != o.time || size != o.size; }
    };
    std::map<std::string, Stamp> Scan() const;
    void ShowError(const std::string& message);
    void HideError();

    bool watch_;
    int keyListener_ = 0;
    bool f5_ = false;  ///< F5 was pressed in the window since the last frame
    std::map<std::string, Stamp> files_;
    std::chrono::steady_clock::time_point nextLook_;
    eng::Ref<GameController> attempt_;
    int level_ = 0, failedLevel_ = -1, lastLevel_ = 0;
    std::string error_;
    eng::Ref<eng::ui::Text> notice_;
};

}  // namespace app
