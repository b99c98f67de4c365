// The renderer's entry points for the runner: start it on the window's
// OpenGL context, draw a frame, capture it.
//
//   Window window; window.Open(options, error);
//   RenderSystem::Init(error);
//   each frame: Engine::Tick(dt); RenderSystem::RenderFrame(w, h);
//               (screenshots, captures here) window.SwapBuffers();
//
// Without Init (headless) every call is harmless: RenderFrame only drops
// the frame's interface quads, captures report false, and the components
// and assets go on working as data.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "engine/render/RenderStats.h"

namespace velmora {

class SpriteBatch;
class Texture2D;
class RenderTexture;

class RenderSystem {
 public:
  // Needs a current OpenGL 3.3 core context. False with a reason.
  static bool Init(std::string& error);
  // The OpenGL half of Init (the programs compiled and linked), which
  // touches nothing of the game: the window's thread may do it while the
  // game starts on another. Init then only finishes. False with a reason.
  static bool Prepare(std::string& error);
  static bool active();
  // Frees the GPU objects; the context must still be current.
  static void Shutdown();

  // Draws every enabled camera (render targets first, then the window's by
  // depth) and then the interface quads gathered in Ui(), into the window's
  // back buffer of the given drawable size.
  static void RenderFrame(int drawableWidth, int drawableHeight);
  // The interface quads of the frame being built; emptied by RenderFrame.
  static SpriteBatch& Ui();

  // The frame RenderFrame just drew, as RGBA with the top row first. Call
  // before SwapBuffers. False headless.
  static bool CaptureFrame(Texture2D& into);
  // CaptureFrame, written as PNG.
  static bool SaveScreenshot(const std::string& path, std::string& error);
  // Copies the rectangle (x, y from the bottom-left, in target pixels) of
  // what a camera last drew into `target`; `into` is resized to width x
  // height keeping its format, top row first. False headless, before the
  // target was first drawn, or when the rectangle leaves the target.
  static bool ReadPixels(const RenderTexture& target, int x, int y, int width, int height, Texture2D& into);

  // The video recorder's read-back. BeginFrameCapture starts copying the
  // frame RenderFrame just drew, scaled to width x height, without waiting
  // for the GPU (call before SwapBuffers); TakeCapturedFrame hands the
  // oldest copy started to `use` (RGBA, bottom row first, rows width x 4
  // bytes apart) once it is wanted, a frame or more later. At most two are
  // pending; both are false headless or when there is nothing to hand over.
  static bool BeginFrameCapture(int width, int height);
  static bool TakeCapturedFrame(const std::function<void(const uint8_t* rgba, int width, int height)>& use);

  static const RenderStats& Stats();
  // The renderer's OpenGL version and driver, for logs.
  static std::string DeviceDescription();
};

}  // namespace velmora
