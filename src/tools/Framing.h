// `magnethop framing`: what the camera shows of every shipped level, measured. Plays each
// level's replay headless at each screen size asked for and reads the report's framing figures:
// frames with the ragdoll's head out of view, blind hops (the landing piece not wholly on
// screen, below the HUD's top band, when the tap launched the hop) and frames in which a
// racing rival was off screen or hidden behind the course. Prints a table; any figure above 0
// is a failure, named on the last line.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace tools {

struct ScreenSizeOption {
    int width = 0, height = 0;
};

struct FramingOptions {
    int level = -1;  ///< one level list entry, from 0 (-1: every level with a replay)
    /// The screens to play at; empty: 540x960, 1080x2400 and 1920x1080.
    std::vector<std::string> sizes;
    std::string replays;    ///< folder of the replays (empty: levels/replays of the assets)
    std::string assetRoot;  ///< empty: the shipped assets
    int jobs = 0;           ///< runs at once (0: one per core)
    std::string self;       ///< the magnethop binary
};

/// "540x960" -> {540, 960}; false for anything else (each side 1 to 32768).
bool ParseScreenSize(const std::string& text, ScreenSizeOption& out);

/// Runs the measurement; returns the exit code (0 when every figure is 0; 1 when one is not
/// or a replay could not be played; 2 for bad options).
int Framing(const FramingOptions& options, std::ostream& out, std::ostream& progress);

}  // namespace tools
