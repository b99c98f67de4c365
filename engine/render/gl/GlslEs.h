// Shader sources are written for OpenGL 3.3 core. The browser's WebGL 2
// compiles OpenGL ES 3.00 shaders, which differ from them only in the
// version line and in wanting a default precision: EsShaderSource makes
// that change as a source is compiled.
#pragma once

#include <string>

namespace velmora {

// The source with its "#version 330 core" line replaced by "#version 300
// es" and the precision lines; a source with no such line is returned as
// it is.
std::string EsShaderSource(const std::string& source);

}  // namespace velmora
