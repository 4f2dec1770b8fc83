// Runs the game: creates the engine and its services, opens the boot scene and drives the
// frame loop in a window, offscreen, or headless.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace eng {
class Engine;
struct PrefsKey;
}

namespace app {

struct Options {
    bool headless = false;   ///< no window, GPU or sound; fixed frame step, as fast as possible
    bool offscreen = false;  ///< GL without a display (screenshots)
    bool fullscreen = false;
    bool gles = false;        ///< an OpenGL ES 3.0 context
    int64_t frames = -1;      ///< stop after this many frames (-1: until quit)
    uint32_t seed = 12345;    ///< random seed
    std::string scene = "Boot";
    std::string prefsPath;    ///< empty: the player's own file in a plain game, memory otherwise
    std::string analyticsPath;  ///< empty: the player's own record in a plain game, memory otherwise
    std::string assetRoot;    ///< empty: the shipped assets
    std::string screenshot;   ///< PNG of the last frame, written when the run ends
    int width = 0, height = 0;  ///< 0: the mode's default size
    float frameDelta = 1.0f / 60.0f;  ///< the fixed frame step of headless and offscreen runs
    int level = -1;           ///< sets the level counter at start (-1: as stored)
    std::vector<float> taps;  ///< tap times in seconds from the start of "Main"
    std::string replayPath;   ///< plays this recording (its level, seed and input)
    std::string replayAllDir; ///< plays every *.replay.json of this folder, by name, in one process
    int repeat = 1;           ///< plays the attempt (or every replay of the folder) this many times
    std::string recordPath;   ///< records the run into this file
    bool reportJson = false;  ///< print the run's summary as one JSON line at the end
    std::string frameTimesPath;  ///< writes each frame's CPU time here at the end
    bool watch = false;       ///< reload the level whenever a file under the asset folder changes
    std::string inspect;      ///< opens the inspector (F4) on this object path (window only)
    /// Keeps linked shader programs here between runs; empty: the platform's cache folder,
    /// "none": none kept.
    std::string shaderCache;
};

/// The shipped asset folder (beside the binary's source tree, or MH_ASSETS).
std::string DefaultAssetRoot();

/// The project's physics layer rules (which layers never touch); part of InstallServices.
void SetUpLayerCollisions();

/// True for the developer modes (headless, offscreen, replays, recordings, scripted taps,
/// reports, a chosen level, a screenshot, the inspector, another first scene): they keep the player's saved
/// progress and analytics record untouched unless a path is given for them.
bool IsDeveloperRun(const Options& options);

/// Runs until quit or the frame limit; returns the process exit code: 0 when the run did what
/// was asked, 1 (after one line on stderr naming what failed) when a scene or asset cannot
/// load, the level cannot be built, a replay with a report does not finish its level, or a
/// file cannot be written.
int Run(const Options& options);

/// The keys the game saves, with the ranges it reads them in (the store warns about others).
std::vector<eng::PrefsKey> SaveKeys();

/// Sets up a fresh engine's services as a run with these options does (saved progress, SDKs,
/// content, cameras, display, sound), without opening a scene. False when no window opened.
bool InstallServices(eng::Engine& engine, const Options& options);

}  // namespace app
