// What one run of the game plays and reports: scripted taps or a replay, the frame limit,
// and the JSON summary that tests and level designers read.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/FramingWatch.h"
#include "core/Math.h"
#include "platform/InputScript.h"

namespace app {

/// The frame steps a replay may use, in seconds (1/1000 to 1/10).
inline constexpr float kMinFrameDelta = 0.001f;
inline constexpr float kMaxFrameDelta = 0.1f;
/// The longest a replay runs, in seconds of game time: far beyond any level, short enough that
/// a replay always ends.
inline constexpr int kMaxReplaySeconds = 3600;
/// The most frames a replay with this frame step may last.
int64_t MaxReplayFrames(float frameDelta);

/// A recorded run: everything needed to play it again identically.
struct Replay {
    int level = -1;  ///< the level counter at the start (-1: as stored)
    int failedLevel = -1;  ///< the stored failed level at the start
    int lastLevel = 0;     ///< the stored last random draw at the start
    uint32_t seed = 12345;
    float frameDelta = 1.0f / 60.0f;
    eng::input::InputScript input;

    std::string ToJson() const;
    /// False with the reason in `error` for a malformed file, and for one that would not end:
    /// a frame step outside kMinFrameDelta..kMaxFrameDelta, a length past MaxReplayFrames, an
    /// event after the end. `magnethop check` and every run read replays through this.
    bool FromJson(const std::string& text, std::string& error);
    bool Save(const std::string& path, std::string& error) const;
    bool Load(const std::string& path, std::string& error);
};

/// Taps at these times (seconds from the start of "Main"), as one script: a press at the frame
/// of each time and the release one frame later, at the centre of a screen of the given size.
eng::input::InputScript TapScript(const std::vector<float>& times, float frameDelta, int width,
                                  int height);
/// The latest tap time accepted, in seconds (a day of play).
inline constexpr float kMaxTapTime = 86400.0f;
/// "0.5,1.25,3" -> {0.5, 1.25, 3}; false for anything else, including times that are negative,
/// not finite or later than kMaxTapTime.
bool ParseTapTimes(const std::string& text, std::vector<float>& out);

/// Where one rival runner of the level stands at the end of a run.
struct RunnerReport {
    std::string state = "PLAY";  ///< "PLAY", "FINISH", "DANCE" or "DEATH"
    int surface = 0;             ///< index of the last surface it touched
    int rank = -1;               ///< finishing place from 0 (0 danced); -1 before the finish
};

/// One attempt of a run of several (`--repeat`, `--replay-all`).
struct AttemptSummary {
    std::string replay;     ///< the replay file played ("" for scripted taps)
    bool completed = false;
    float time = 0.0f;
    int64_t frames = 0;     ///< frames of this attempt, from the first frame of "Main"
    uint64_t endState = 0;  ///< fingerprint of the scene when the attempt ended
    FramingReport framing;  ///< what the camera showed of this attempt
    double worstFrameMs = 0.0, medianFrameMs = 0.0;  ///< CPU time of its frames (RunReport)
    int64_t worstFrame = -1;  ///< which of its frames was the worst, counted from 0
};

/// How a level attempt went, as the last line of a headless run prints it. A run of several
/// attempts prints one report: the level fields are the last attempt's, `completed` holds only
/// when every attempt completed and `failed` when any failed.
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
    int place = 0;        ///< the player's place in the level's race, from 1 (0: no race, or not finished)
    /// False once the player was killed, at any moment of the attempt (a win included).
    bool playerAlive = true;
    /// A failed attempt: where the ragdoll's body was when it died or fell (world space), and
    /// how many hops it had made by then (each launch off a hold is one; 0: it never left the
    /// start).
    bool hasFailedAt = false;
    eng::Vec3 failedAt{0.0f};
    int failedHop = 0;
    int64_t frames = 0;   ///< frames simulated in the whole run
    double wallMs = 0.0;  ///< wall-clock milliseconds of those frames, scene loads excluded
    /// The thread's CPU time of the costliest frame and of the median frame, milliseconds,
    /// scene loads excluded; a worst frame far above the median is a hitch.
    double worstFrameMs = 0.0, medianFrameMs = 0.0;
    int64_t worstFrame = -1;  ///< which frame was the worst, counted from the run's first
    double peakRssMb = 0.0;  ///< the process's peak resident memory so far (0 where unknown)
    double peakVirtualMb = 0.0;  ///< the process's peak address space so far (0 where unknown)
    /// Frames that reached a GPU (none headless), and their main-pass and shadow draw calls.
    int64_t drawnFrames = 0;
    int64_t drawCalls = 0, shadowDrawCalls = 0;
    /// What the camera showed, at the run's screen size: summed over every attempt.
    FramingReport framing;
    int attempts = 1;
    std::vector<std::string> failedAttempts;  ///< replay files of attempts that did not complete
    /// Attempts left out of `runs` and `failedAttempts`, which list the first 10,000 only.
    int64_t runsOmitted = 0, failedAttemptsOmitted = 0;
    /// Several attempts: every replay ended in the same state each time it was played.
    bool several = false;
    bool sameEndState = true;
    std::vector<AttemptSummary> runs;
    std::string ToJson() const;
};

/// The process's peak resident memory in megabytes (Linux: VmHWM), 0 where unknown.
double PeakResidentMegabytes();
/// The process's peak address space in megabytes (Linux: VmPeak, what `ulimit -v` limits).
double PeakVirtualMegabytes();

/// A fingerprint of the loaded scene: every object's active flag and local pose, bit for bit,
/// in hierarchy order. Equal states give equal values.
uint64_t SceneFingerprint();

}  // namespace app
