// magnethop: plays the game. --headless runs it without window, GPU or sound for tests and
// tools; `magnethop check` validates every content file.
#include <CLI/CLI.hpp>

#include <iostream>

#include "app/Application.h"
#include "app/GameTypes.h"
#include "app/Session.h"
#include "content/Content.h"

int main(int argc, char** argv) {
    CLI::App cli{"Magnet Hop: swing a magnet ragdoll from piece to piece to the finish."};
    app::Options options;
    cli.add_flag("--headless", options.headless,
                 "Run without window, GPU or sound, at a fixed frame step, as fast as possible");
    cli.add_flag("--offscreen", options.offscreen, "Render without a display (for screenshots)");
    cli.add_flag("--fullscreen", options.fullscreen, "Open a full-screen window");
    cli.add_flag("--gles", options.gles, "Render on an OpenGL ES 3.0 context");
    cli.add_option("--frames", options.frames, "Stop after this many frames");
    cli.add_option("--seed", options.seed, "Random seed");
    cli.add_option("--scene", options.scene, "Scene to open first")->capture_default_str();
    cli.add_option("--prefs", options.prefsPath, "Preference file (default: the player's own)");
    cli.add_option("--assets", options.assetRoot, "Asset folder (default: the shipped assets)");
    cli.add_option("--screenshot", options.screenshot,
                   "Write the last frame as PNG (offscreen unless a window is open)");
    cli.add_option("--width", options.width, "Screen width in pixels");
    cli.add_option("--height", options.height, "Screen height in pixels");

    cli.add_option("--level", options.level, "Set the level counter (levels completed) at start");
    std::string taps;
    cli.add_option("--taps", taps, "Tap at these times (seconds from the start of Main), e.g. 0.5,1.8");
    cli.add_option("--replay", options.replayPath, "Play a recorded run (level, seed and input)");
    cli.add_option("--record", options.recordPath, "Record the run into a replay file");
    std::string report;
    cli.add_option("--report", report, "Print a summary of the level attempt at the end (json)")
        ->check(CLI::IsMember({"json"}));

    cli.add_option("--inspect", options.inspect,
                   "Open the inspector (F4) on the object at this path, e.g. Ragdoll/Head (window only)");

    std::string checkRoot;
    CLI::App* check = cli.add_subcommand("check", "Validate every scene, prefab and level");
    check->add_option("--assets", checkRoot, "Asset folder (default: the shipped assets)");

    CLI11_PARSE(cli, argc, argv);
    if (check->parsed()) {
        app::RegisterAllTypes();
        return eng::content::CheckAll(checkRoot.empty() ? app::DefaultAssetRoot() : checkRoot,
                                      std::cout);
    }
    if (!app::ParseTapTimes(taps, options.taps)) {
        std::cerr << "--taps: expected seconds separated by commas, e.g. 0.5,1.8\n";
        return 2;
    }
    options.reportJson = report == "json";
    if (!options.screenshot.empty() && !options.headless) options.offscreen = true;
    return app::Run(options);
}
