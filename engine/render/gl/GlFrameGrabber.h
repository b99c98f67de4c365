// Reads the window's picture back for the video recorder without stalling
// the frame: the back buffer is scaled on the GPU into a small target, read
// into one of two pixel-pack buffers, and mapped one capture later, when
// the copy has long finished. Private to the renderer: includes OpenGL.
#pragma once

#include <epoxy/gl.h>

#include <cstdint>
#include <functional>

namespace velmora {

class GlFrameGrabber {
 public:
  // Starts reading the back buffer (sourceWidth x sourceHeight) scaled to
  // width x height. A capture still pending is delivered first by Take.
  bool Begin(int sourceWidth, int sourceHeight, int width, int height);
  // Maps the oldest pending picture (RGBA, bottom row first) for `use`.
  bool Take(const std::function<void(const uint8_t*, int, int)>& use);
  bool pending() const { return count_ > 0; }
  void Shutdown();

 private:
  struct Read {
    int width = 0, height = 0;
  };
  bool Prepare(int width, int height);

  GLuint fbo_ = 0, color_ = 0;
  int fboWidth_ = 0, fboHeight_ = 0;
  GLuint pbo_[2] = {0, 0};
  size_t pboBytes_[2] = {0, 0};
  Read reads_[2];
  int first_ = 0, count_ = 0;  // the pending reads, oldest first
};

}  // namespace velmora
