// magnethop: plays the game; --headless runs it without window or sound for tests and tools.
#include <CLI/CLI.hpp>

#include "app/Application.h"

int main(int argc, char** argv) {
    CLI::App cli{"Magnet Hop: swing a magnet ragdoll from piece to piece to the finish."};
    app::Options options;
    cli.add_flag("--headless", options.headless,
                 "Run without window, GPU or sound, at a fixed frame step, as fast as possible");
    cli.add_option("--frames", options.frames, "Stop after this many frames");
    cli.add_option("--seed", options.seed, "Random seed");
    cli.add_option("--scene", options.scene, "Scene to open first")->capture_default_str();
    CLI11_PARSE(cli, argc, argv);
    return app::Run(options);
}
