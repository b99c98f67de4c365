#include "engine/render/gl/GlslEs.h"

namespace velmora {

std::string EsShaderSource(const std::string& source) {
  static const std::string kDesktop = "#version 330 core";
  size_t at = source.find(kDesktop);
  // Only a version line counts: at the start, or at the start of a line.
  while (at != std::string::npos && at != 0 && source[at - 1] != '\n') at = source.find(kDesktop, at + 1);
  if (at == std::string::npos) return source;
  size_t end = source.find('\n', at);
  end = end == std::string::npos ? source.size() : end + 1;
  return source.substr(0, at) +
         "#version 300 es\n"
         "precision highp float;\n"
         "precision highp int;\n"
         "precision highp sampler2D;\n" +
         source.substr(end);
}

}  // namespace velmora
