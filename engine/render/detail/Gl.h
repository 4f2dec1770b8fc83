// The GL entry points: libepoxy on the desktop, the browser's WebGL 2 (as GLES 3.0) on the web.
#pragma once

#ifdef __EMSCRIPTEN__
#include <GLES3/gl3.h>
#else
#include <epoxy/gl.h>
#endif

namespace eng::render::detail {

/// The context's GL version times ten (33 for 3.3); WebGL 2 is GLES 3.0.
inline int GlVersion() {
#ifdef __EMSCRIPTEN__
    return 30;
#else
    return epoxy_gl_version();
#endif
}

}  // namespace eng::render::detail
