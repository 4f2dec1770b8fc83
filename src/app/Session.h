// What one run of the game plays and reports: scripted taps or a replay, the frame limit,
// and the JSON summary that tests and level designers read.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/InputScript.h"

namespace app {

/// A recorded run: everything needed to play it again identically.
struct Replay {
    int level = -1;  ///< the level counter at the start (-1: as stored)
    int failedLevel = -1;  ///< the stored failed level at the start
    int lastLevel = 0;     ///< the stored last random draw at the start
    uint32_t seed = 12345;
    float frameDelta = 1.0f / 60.0f;
    eng::input::InputScript input;

    std::string ToJson() const;
    /// False with the reason in `error` for a malformed file.
    bool FromJson(const std::string& text, std::string& error);
    bool Save(const std::string& path, std::string& error) const;
    bool Load(const std::string& path, std::string& error);
};

/// Taps at these times (seconds from the start of "Main"), as one script: a press at the frame
/// of each time and the release one frame later, at the centre of a screen of the given size.
eng::input::InputScript TapScript(const std::vector<float>& times, float frameDelta, int width,
                                  int height);
/// "0.5,1.25,3" -> {0.5, 1.25, 3}; false for anything else.
bool ParseTapTimes(const std::string& text, std::vector<float>& out);

/// Where one rival runner of the level stands at the end of a run.
struct RunnerReport {
    std::string state = "PLAY";  ///< "PLAY", "FINISH", "DANCE" or "DEATH"
    int surface = 0;             ///< index of the last surface it touched
    int rank = -1;               ///< finishing place from 0 (0 danced); -1 before the finish
};

/// How a level attempt went, as the last line of a headless run prints it.
struct RunReport {
    bool completed = false;
    bool failed = false;
    int levelNumber = 0;  ///< the shown level number
    int levelIndex = -1;  ///< the level list entry played
    float time = 0.0f;    ///< seconds from the start of "Main" to the finish or the failure
    int taps = 0;
    int coins = 0;        ///< the HUD total
    std::string state;
    std::string holding;  ///< name of the piece the ragdoll hangs on at the end ("" otherwise)
    std::vector<RunnerReport> runners;  ///< the level's runners, in scene order
    int bonusIndex = 0;   ///< the bonus index the cleared panel was shown with (0: no bonus)
    std::string ToJson() const;
};

}  // namespace app
