/*
 * Filters each message by level, then stores it, prints it, or both, according to two independent
 * switches. All settings and captured entries live in one State, created on first use, which is
 * also when MH_LOG is read.
 */
#include "core/Log.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace eng::log {
namespace {

struct State {
    Level minLevel = [] {
        const char* v = std::getenv("MH_LOG");
        return v && std::strcmp(v, "debug") == 0 ? Level::Debug : Level::Info;
    }();
    bool echo = true;
    bool capture = true;
    std::vector<Entry> captured;
};

State& state() {
    static State s;
    return s;
}

}  // namespace

const char* LevelName(Level level) {
    switch (level) {
        case Level::Debug: return "debug";
        case Level::Info: return "info";
        case Level::Warning: return "warning";
        case Level::Error: return "error";
    }
    return "?";
}

void Write(Level level, std::string_view message) {
    State& s = state();
    if (level < s.minLevel) return;
    // At 100000 entries the capture stops growing, which bounds memory; echoing goes on, and
    // ClearCaptured makes room again.
    if (s.capture && s.captured.size() < 100000) s.captured.push_back({level, std::string(message)});
    if (s.echo) {
        // A string_view need not end in a null, so the length is passed explicitly.
        std::fprintf(stderr, "[%s] %.*s\n", LevelName(level), static_cast<int>(message.size()),
                     message.data());
    }
}

void SetMinLevel(Level level) { state().minLevel = level; }
Level MinLevel() { return state().minLevel; }
void SetEcho(bool echo) { state().echo = echo; }
void SetCapture(bool capture) { state().capture = capture; }
const std::vector<Entry>& Captured() { return state().captured; }
void ClearCaptured() { state().captured.clear(); }

int CountContaining(std::string_view text, const Level* level) {
    int n = 0;
    for (const Entry& e : state().captured) {
        if (level && e.level != *level) continue;
        // An entry counts once however often the text occurs in it.
        if (e.message.find(text) != std::string::npos) n++;
    }
    return n;
}

}  // namespace eng::log
