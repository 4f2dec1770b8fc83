// The engine log: levelled messages to stderr, and a capture that tests read.
#pragma once

#include <fmt/format.h>

#include <string>
#include <string_view>
#include <vector>

namespace eng::log {

enum class Level { Debug, Info, Warning, Error };

struct Entry {
    Level level;
    std::string message;
};

void Write(Level level, std::string_view message);
inline void Debug(std::string_view m) { Write(Level::Debug, m); }
inline void Info(std::string_view m) { Write(Level::Info, m); }
inline void Warning(std::string_view m) { Write(Level::Warning, m); }
inline void Error(std::string_view m) { Write(Level::Error, m); }

/// Messages below this level are dropped (default Info; Debug with MH_LOG=debug).
void SetMinLevel(Level level);
Level MinLevel();
/// Stops or restarts echoing to stderr (the capture keeps everything either way).
void SetEcho(bool echo);
/// Stops or restarts keeping messages in memory (long runs that no test reads).
void SetCapture(bool capture);
/// Everything written since the last ClearCaptured().
const std::vector<Entry>& Captured();
void ClearCaptured();
/// How many captured entries contain the text (at the given level, or any with nullptr).
int CountContaining(std::string_view text, const Level* level = nullptr);

const char* LevelName(Level level);

}  // namespace eng::log
