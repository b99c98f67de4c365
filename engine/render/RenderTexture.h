// A picture the GPU draws into: a camera with a target texture renders
// here instead of to the window (the small live view of a race). The
// pixels stay on the GPU; RenderSystem::ReadPixels copies a rectangle back.
#pragma once

#include <string>

#include "engine/core/Object.h"

namespace velmora {

class RenderTexture final : public Object {
 public:
  RenderTexture(int width, int height) : width(width), height(height) {}

  int width;
  int height;
  // Bumped by the renderer each time it draws into this target, so a
  // reader can tell a fresh picture from the last one.
  uint32_t renderedFrames = 0;
};

}  // namespace velmora
