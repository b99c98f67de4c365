/*
 * Holds the renderer, the interface batch and the last frame's counts as file-wide state behind
 * static functions. A renderer is built into `prepared` and moved to `gl` by Init; from then on a
 * non-null `gl` marks the system as running. Quads gather in `ui` until RenderFrame draws and
 * empties it, and captures then read back what was drawn.
 */
#include "engine/render/RenderSystem.h"

#include <epoxy/gl.h>

#include <memory>

#include "engine/render/PngFile.h"
#include "engine/render/SpriteBatch.h"
#include "engine/render/Texture2D.h"
#include "engine/render/UiDrawListRenderer.h"
#include "engine/render/gl/GlFrameGrabber.h"
#include "engine/render/gl/GlRenderer.h"

namespace velmora {

namespace {
std::unique_ptr<GlRenderer> gl;
std::unique_ptr<GlRenderer> prepared;  // by Prepare, for the next Init
SpriteBatch ui;
// Made by Init and freed by Shutdown: it owns pictures, which must not
// outlive the object registry at exit.
UiDrawListRenderer* interfaceDrawer = nullptr;
RenderStats stats;
GlFrameGrabber grabber;
int drawnWidth = 0, drawnHeight = 0;  // of the last frame drawn
}  // namespace

bool RenderSystem::Prepare(std::string& error) {
  if (prepared) return true;
  auto r = std::make_unique<GlRenderer>();
  // On failure `prepared` stays null, so a later call starts afresh with a new renderer.
  if (!r->Init(error)) {
    r->Shutdown();
    return false;
  }
  prepared = std::move(r);
  return true;
}

bool RenderSystem::Init(std::string& error) {
  if (!prepared && !Prepare(error)) return false;
  gl = std::move(prepared);
  if (!interfaceDrawer) interfaceDrawer = new UiDrawListRenderer();
  return true;
}

bool RenderSystem::active() { return gl != nullptr; }

void RenderSystem::Shutdown() {
  if (prepared) prepared->Shutdown();
  prepared.reset();
  if (gl) {
    // The grabber is a file-wide object that outlives `gl`, so it is shut down by hand while the
    // context is still current.
    grabber.Shutdown();
    gl->Shutdown();
  }
  gl.reset();
  drawnWidth = drawnHeight = 0;
  delete interfaceDrawer;
  interfaceDrawer = nullptr;
  ui.Clear();
}

void RenderSystem::RenderFrame(int drawableWidth, int drawableHeight) {
  if (gl && drawableWidth > 0 && drawableHeight > 0) {
    interfaceDrawer->DrawInterface(ui);
    gl->RenderFrame(drawableWidth, drawableHeight, ui, stats);
    drawnWidth = drawableWidth;
    drawnHeight = drawableHeight;
  }
  // Outside the test, so that quads gathered headless or for a window of zero size do not pile up
  // into later frames.
  ui.Clear();
}

SpriteBatch& RenderSystem::Ui() { return ui; }

bool RenderSystem::CaptureFrame(Texture2D& into) { return gl && gl->CaptureFrame(into); }

bool RenderSystem::SaveScreenshot(const std::string& path, std::string& error) {
  Texture2D frame;
  if (!CaptureFrame(frame)) {
    error = path + ": no frame to capture (no window)";
    return false;
  }
  return PngFile::Write(path, frame, error);
}

bool RenderSystem::ReadPixels(const RenderTexture& target, int x, int y, int width, int height, Texture2D& into) {
  return gl && gl->ReadPixels(target, x, y, width, height, into);
}

bool RenderSystem::BeginFrameCapture(int width, int height) {
  // The source size is that of the last frame drawn, and 0 x 0 until there has been one.
  return gl && grabber.Begin(drawnWidth, drawnHeight, width, height);
}

bool RenderSystem::TakeCapturedFrame(const std::function<void(const uint8_t*, int, int)>& use) {
  return gl && grabber.Take(use);
}

const RenderStats& RenderSystem::Stats() { return stats; }

std::string RenderSystem::DeviceDescription() {
  if (!gl) return "none";
  auto str = [](GLenum e) {
    // glGetString returns null on an error, and a std::string must not be built from null.
    const GLubyte* s = glGetString(e);
    return s ? std::string(reinterpret_cast<const char*>(s)) : std::string("?");
  };
  return str(GL_VERSION) + " (" + str(GL_RENDERER) + ")";
}

}  // namespace velmora
