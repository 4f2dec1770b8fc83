/*
 * Connects the engine to the web page by calling functions the page script puts on Module, each
 * tested first so that a page without them still runs. Outside Emscripten the same four functions
 * compile to empty stubs.
 */
#include "platform/BrowserPage.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>

#include <cstdlib>

// The page script (engine/platform/web/pre.js) defines the Module.mh* functions.
EM_JS(void, mh_persist_saves, (), { if (Module.mhPersistSaves) Module.mhPersistSaves(); });
EM_JS(void, mh_first_frame, (), { if (Module.mhFirstFrame) Module.mhFirstFrame(); });
EM_JS(void, mh_show_fatal, (const char* text), {
    if (Module.mhShowFatal) Module.mhShowFatal(UTF8ToString(text));
});
// Returns 0 for an absent parameter, otherwise a buffer from _malloc with room for the terminator,
// which the C++ side must free.
EM_JS(char*, mh_query_parameter, (const char* name), {
    var value = new URLSearchParams(location.search).get(UTF8ToString(name));
    if (value === null) return 0;
    var size = lengthBytesUTF8(value) + 1;
    var out = _malloc(size);
    stringToUTF8(value, out, size);
    return out;
});
#endif

namespace eng::web {

#ifdef __EMSCRIPTEN__
void PersistSaves() { mh_persist_saves(); }
void ReportFirstFrame() { mh_first_frame(); }
void ShowFatal(const std::string& message) { mh_show_fatal(message.c_str()); }
std::string QueryParameter(const std::string& name) {
    char* value = mh_query_parameter(name.c_str());
    // An absent parameter and one present without a value both come out as "".
    if (!value) return "";
    std::string out(value);
    std::free(value);
    return out;
}
#else
void PersistSaves() {}
void ReportFirstFrame() {}
void ShowFatal(const std::string&) {}
std::string QueryParameter(const std::string&) { return ""; }
#endif

}  // namespace eng::web
