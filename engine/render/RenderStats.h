// What the last frame drew, for the benchmark, the debug read-out and tests.
#pragma once

namespace velmora {

struct RenderStats {
  int drawCalls = 0;
  int cameras = 0;
  int objects = 0;  // mesh renderers drawn
  int culled = 0;   // mesh renderers outside a camera's view
  int batches = 0;  // instanced mesh draws
  int fogged = 0;   // of the objects, those drawn past the fog's end from their shape alone
  int triangles = 0;
  int particles = 0;
  int shadows = 0;
  int uiQuads = 0;
};

}  // namespace velmora
