// A linked shader program and its uniform locations. Private to the
// renderer: includes OpenGL.
#pragma once

#include <epoxy/gl.h>

#include <string>

namespace velmora {

class GlProgram {
 public:
  bool Build(const char* name, const char* vertexSource, const char* fragmentSource, std::string& error);
  void Destroy();
  void Use() const { glUseProgram(id_); }
  GLint Uniform(const char* name) const { return glGetUniformLocation(id_, name); }
  GLuint id() const { return id_; }

 private:
  GLuint id_ = 0;
};

}  // namespace velmora
