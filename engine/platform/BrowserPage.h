// The page around the browser build: durable storage, the loading screen, fatal messages.
// Every call does nothing outside the browser, so callers need no platform checks.
#pragma once

#include <string>

namespace eng::web {

/// True in the WebAssembly build.
constexpr bool kInBrowser =
#ifdef __EMSCRIPTEN__
    true;
#else
    false;
#endif

/// Copies the saved-files folder into the browser's storage (IndexedDB) in one transaction, so
/// a closed tab keeps either the previous or the new save. Calls made while a copy is under
/// way are merged into one more copy after it.
void PersistSaves();
/// The first frame is on screen: the page drops its loading bar and notes the time.
void ReportFirstFrame();
/// Replaces the game with a message (for instance: no WebGL 2).
void ShowFatal(const std::string& message);
/// The page's query parameter (`?level=3` -> "3"), or "" when absent.
std::string QueryParameter(const std::string& name);

}  // namespace eng::web
