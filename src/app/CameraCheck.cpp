/*
 * Starts the game headless once to read how many levels there are, then once more for each level,
 * and gathers at most one problem line per level. A level is judged in two stages: while it waits
 * for the tap, the follow target of its cameras is compared with the ragdoll's head; after the
 * tap, the framing watch's count of frames with the head out of view decides. A level that fails
 * the first stage is not played further.
 */
#include "app/CameraCheck.h"

#include <fmt/format.h>

#include "app/AttemptWatch.h"
#include "app/HeadlessAttempt.h"
#include "camera/CameraController.h"
#include "core/Log.h"
#include "game/GameController.h"
#include "game/TurnController.h"
#include "player/PlayerController.h"

namespace app {

namespace {

constexpr int kWidth = 540, kHeight = 960;
/// Frames waited before the first tap, and played after it.
constexpr int64_t kTapFrame = 60, kAfterTap = 90;

/// What is wrong with the cameras of the level being played before its first tap, or "".
std::string FollowProblem(GameController& gc) {
    auto* cams = gc.GetComponent<CameraController>();
    if (!cams || cams->cams.empty()) return "there is no camera (the CameraController has no cams)";
    const PlayerController* player = FindPlayer();
    // The ragdoll's root is the parent of the player's object, and the head is looked up by name
    // under it; a missing player, root or head ends in the same message.
    eng::Transform* root = player ? player->transform().parent() : nullptr;
    eng::Transform* head = root ? root->Find("Head") : nullptr;
    if (!head) return "there is no ragdoll with a Head to follow";
    // The first camera that fails ends the search, so later ones go unreported until it is mended.
    for (size_t i = 0; i < cams->cams.size(); ++i) {
        const eng::vcam::VirtualCamera* cam = cams->cams[i].get();
        if (!cam) return fmt::format("cams/{} is missing", i);
        const eng::Transform* follow = cam->follow.get();
        if (follow == head) continue;
        return follow ? fmt::format("camera '{}' follows '{}', not the ragdoll's head, before the "
                                    "first tap: it will not follow the ragdoll",
                                    cam->gameObject().name(), follow->gameObject().Path())
                      : fmt::format("camera '{}' follows nothing", cam->gameObject().name());
    }
    return {};
}

}  // namespace

std::vector<std::string> CameraProblems(const std::string& assetRoot, size_t* levels) {
    // Sixteen starts of the game would say sixteen times how its services came up.
    const eng::log::Level minLevel = eng::log::MinLevel();
    eng::log::SetMinLevel(eng::log::Level::Warning);
    // Puts the caller's log level back on every way out, the early return included.
    struct Restore {
        eng::log::Level level;
        ~Restore() { eng::log::SetMinLevel(level); }
    } restore{minLevel};
    Options options;
    options.headless = true;
    options.assetRoot = assetRoot;
    options.width = kWidth;
    options.height = kHeight;
    options.level = 0;
    // Only the count outlives the block: the first attempt is destroyed before the loop starts its
    // own.
    size_t count = 0;
    {
        HeadlessAttempt first(options);
        GameController* gc = first.Start() ? FindGameController() : nullptr;
        if (!gc) return {"\"Main\" does not come up with a level, so no camera could be checked"};
        count = gc->levelData.size();
    }
    // Left unwritten when the first start fails, since that returns earlier.
    if (levels) *levels = count;
    std::vector<std::string> problems;
    for (size_t i = 0; i < count; ++i) {
        options.level = static_cast<int>(i);
        HeadlessAttempt attempt(options);
        const std::string where = fmt::format("level {} (list entry {})", i + 1, i);
        GameController* gc = attempt.Start() ? FindGameController() : nullptr;
        if (!gc || !gc->currLevelGO) {
            problems.push_back(where + ": the level does not come up");
            continue;
        }
        // The tap is scripted for frame 60, and the loop below stops there, so the cameras are
        // examined before the hop begins.
        attempt.Play(TapFrameScript({kTapFrame}, kWidth, kHeight));
        while (attempt.frame() < kTapFrame) attempt.Frame();
        if (std::string p = FollowProblem(*gc); !p.empty()) {
            problems.push_back(where + ": " + p);
            continue;
        }
        // Counted while the tapped ragdoll keeps the turn: once it passes, the camera travels
        // across to the other ragdoll, which is a move, not a lost follow.
        const PlayerController* tapped = TurnController::CurrentPlayer();
        // Starts from the frames already counted during the wait, which is why the message speaks
        // of the first 150 frames (60 + 90).
        int64_t out = attempt.watch().framing().outOfViewFrames;
        while (attempt.frame() < kTapFrame + kAfterTap) {
            attempt.Frame();
            if (TurnController::CurrentPlayer() != tapped) break;
            out = attempt.watch().framing().outOfViewFrames;
        }
        if (out > 0)
            problems.push_back(fmt::format(
                "{}: the ragdoll's head leaves the view in {} of the first {} frames at {}x{}: "
                "the camera does not follow it",
                where, out, kTapFrame + kAfterTap, kWidth, kHeight));
    }
    return problems;
}

}  // namespace app
