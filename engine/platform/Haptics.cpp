/*
 * Keeps vibration state in a subsystem of the current engine, created on first request. A request
 * passes the enabled check, is counted and stored, and only in a browser build goes on to the
 * page's vibrate call.
 */
#include "platform/Haptics.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>

// The page may lack a motor, a permission, or the user's wish for motion: all are fine.
EM_JS(void, mh_vibrate, (const int* pattern, int count), {
    if (typeof navigator === 'undefined' || !navigator.vibrate) return;
    if (typeof matchMedia === 'function' && matchMedia('(prefers-reduced-motion: reduce)').matches)
        return;
    var ms = [];
    for (var i = 0; i < count; i++) ms.push(HEAP32[(pattern >> 2) + i]);
    try { navigator.vibrate(ms); } catch (e) {}
});
#endif

namespace eng::haptics {

Haptics& Get() {
    Engine& engine = Engine::Current();
    if (auto* h = engine.Get<Haptics>()) return *h;
    return engine.AddSubsystem<Haptics>();
}

void Vibrate(std::initializer_list<int> pattern) {
    Haptics& h = Get();
    if (!h.enabled || pattern.size() == 0) return;
    ++h.count;
    h.lastPattern.assign(pattern.begin(), pattern.end());
#ifdef __EMSCRIPTEN__
    // The script reads the pattern from the heap during this call, turning the byte address into a
    // 32-bit index with >> 2.
    mh_vibrate(h.lastPattern.data(), static_cast<int>(h.lastPattern.size()));
#endif
}

void SetEnabled(bool enabled) { Get().enabled = enabled; }
bool Enabled() { return Get().enabled; }

}  // namespace eng::haptics
