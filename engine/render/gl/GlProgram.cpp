/*
 * Compiles a vertex and a fragment shader and links them into one program, kept in id_. Build
 * sends each source through Compile, stops at the first failure and returns false with the
 * driver's log behind the caller's label.
 */
#include "engine/render/gl/GlProgram.h"

#include <vector>

#ifdef __EMSCRIPTEN__
#include "engine/render/gl/GlslEs.h"
#endif

namespace velmora {

namespace {

GLuint Compile(GLenum kind, const char* source, std::string& log) {
#ifdef __EMSCRIPTEN__
  const std::string es = EsShaderSource(source);
  // source now points into es, which therefore has to live until glShaderSource has copied the
  // text.
  source = es.c_str();
#endif
  GLuint s = glCreateShader(kind);
  glShaderSource(s, 1, &source, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    GLint len = 0;
    glGetShaderiv(s, GL_INFO_LOG_LENGTH, &len);
    // At least one zeroed char, so the text reads as an empty string when the log length is 0.
    std::vector<char> text(size_t(len > 1 ? len : 1));
    glGetShaderInfoLog(s, GLsizei(text.size()), nullptr, text.data());
    log = text.data();
    glDeleteShader(s);
    return 0;
  }
  return s;
}

}  // namespace

bool GlProgram::Build(const char* name, const char* vs, const char* fs, std::string& error) {
  std::string log;
  GLuint v = Compile(GL_VERTEX_SHADER, vs, log);
  if (!v) {
    error = std::string(name) + " vertex shader: " + log;
    return false;
  }
  GLuint f = Compile(GL_FRAGMENT_SHADER, fs, log);
  if (!f) {
    glDeleteShader(v);
    error = std::string(name) + " fragment shader: " + log;
    return false;
  }
  id_ = glCreateProgram();
  glAttachShader(id_, v);
  glAttachShader(id_, f);
  glLinkProgram(id_);
  // Still attached, the shaders are only marked for deletion and go when the program does.
  glDeleteShader(v);
  glDeleteShader(f);
  GLint ok = 0;
  glGetProgramiv(id_, GL_LINK_STATUS, &ok);
  if (!ok) {
    GLint len = 0;
    glGetProgramiv(id_, GL_INFO_LOG_LENGTH, &len);
    std::vector<char> text(size_t(len > 1 ? len : 1));
    glGetProgramInfoLog(id_, GLsizei(text.size()), nullptr, text.data());
    error = std::string(name) + " program: " + text.data();
    Destroy();
    return false;
  }
  return true;
}

void GlProgram::Destroy() {
  if (id_) glDeleteProgram(id_);
  id_ = 0;
}

}  // namespace velmora
