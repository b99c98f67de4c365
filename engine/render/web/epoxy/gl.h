// The browser build's <epoxy/gl.h>: WebGL 2 through emscripten's OpenGL ES
// 3.0 headers, so that the renderer's files compile unchanged. The renderer
// draws with nothing beyond what OpenGL ES 3.0 has (its shaders are turned
// into ES 3.00 ones as they are compiled, gl/GlslEs.h), so the version it
// asks for is granted.
#pragma once

#include <GLES3/gl3.h>

inline int epoxy_gl_version() { return 33; }
inline bool epoxy_is_desktop_gl() { return false; }
