// Plays a replay file in a fresh `magnethop --headless --replay` process and reads its report:
// the proof that what a tool wrote plays back as found.
#pragma once

#include <string>
#include <vector>

#include "app/Session.h"

namespace tools {

/// `self` is the magnethop binary; `extra` options are passed on (e.g. a screen size). False
/// with the reason in `error` when it did not run or printed no report.
bool PlayBack(const std::string& self, const std::string& replayPath, const std::string& assetRoot,
              app::RunReport& report, std::string& error,
              const std::vector<std::string>& extra = {});

/// Reads a report line as `--report json` prints it.
bool ParseReport(const std::string& line, app::RunReport& report);

}  // namespace tools
