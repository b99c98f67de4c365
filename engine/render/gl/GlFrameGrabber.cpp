/*
 * Copies the window's back buffer to the CPU in two steps through a ring of two pixel buffers.
 * Begin scales the picture into an offscreen target, which Prepare sizes, and queues a read into
 * the free slot; Take later maps the oldest slot and hands its pixels to a callback. With both
 * slots pending, Begin refuses until Take frees one.
 */
#include "engine/render/gl/GlFrameGrabber.h"

namespace velmora {

bool GlFrameGrabber::Prepare(int width, int height) {
  if (fbo_ && fboWidth_ == width && fboHeight_ == height) return true;
  if (!fbo_) glGenFramebuffers(1, &fbo_);
  if (!color_) glGenRenderbuffers(1, &color_);
  glBindRenderbuffer(GL_RENDERBUFFER, color_);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
  glBindRenderbuffer(GL_RENDERBUFFER, 0);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color_);
  bool ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  // Begin turns down sizes below 1, so a 0 stored after a failure never matches and the next call
  // tries again.
  fboWidth_ = ok ? width : 0;
  fboHeight_ = ok ? height : 0;
  return ok;
}

bool GlFrameGrabber::Begin(int sourceWidth, int sourceHeight, int width, int height) {
  if (sourceWidth <= 0 || sourceHeight <= 0 || width <= 0 || height <= 0 || count_ == 2) return false;
  if (!Prepare(width, height)) return false;
  if (!pbo_[0]) glGenBuffers(2, pbo_);
  // Scale on the GPU: the read-back then moves only the small picture.
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  glReadBuffer(GL_BACK);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, fbo_);
  glBlitFramebuffer(0, 0, sourceWidth, sourceHeight, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_LINEAR);
  // The slot after the pending ones: with first_ 1 and one read waiting, (1 + 1) % 2 gives slot 0.
  int slot = (first_ + count_) % 2;
  size_t bytes = size_t(width) * size_t(height) * 4;
  glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo_);
  glReadBuffer(GL_COLOR_ATTACHMENT0);
  glBindBuffer(GL_PIXEL_PACK_BUFFER, pbo_[slot]);
  // A new picture shape with the same byte count keeps the store; reads_ holds the real width and
  // height.
  if (pboBytes_[slot] != bytes) {
    glBufferData(GL_PIXEL_PACK_BUFFER, GLsizeiptr(bytes), nullptr, GL_STREAM_READ);
    pboBytes_[slot] = bytes;
  }
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  // Into the buffer object: returns at once, the copy runs on the GPU's time.
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  reads_[slot] = Read{width, height};
  ++count_;
  return true;
}

bool GlFrameGrabber::Take(const std::function<void(const uint8_t*, int, int)>& use) {
  if (count_ == 0) return false;
  int slot = first_;
  first_ = (first_ + 1) % 2;
  --count_;
  const Read& r = reads_[slot];
  glBindBuffer(GL_PIXEL_PACK_BUFFER, pbo_[slot]);
  const void* data =
      glMapBufferRange(GL_PIXEL_PACK_BUFFER, 0, GLsizeiptr(size_t(r.width) * size_t(r.height) * 4), GL_MAP_READ_BIT);
  // The pixels are valid only during this call, as the buffer is unmapped right after.
  if (data) use(static_cast<const uint8_t*>(data), r.width, r.height);
  glUnmapBuffer(GL_PIXEL_PACK_BUFFER);
  glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
  return data != nullptr;
}

void GlFrameGrabber::Shutdown() {
  // A name of 0 marks objects not yet created; the reset below restores that, so a later Begin
  // creates everything afresh.
  if (pbo_[0]) glDeleteBuffers(2, pbo_);
  if (fbo_) glDeleteFramebuffers(1, &fbo_);
  if (color_) glDeleteRenderbuffers(1, &color_);
  *this = GlFrameGrabber{};
}

}  // namespace velmora
