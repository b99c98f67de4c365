// Builds the frame's UIDrawList from the active canvases: lays each canvas
// out, then walks it in drawing order, cutting what masks hide. The list is
// reused from frame to frame, so a steady interface allocates nothing.
#pragma once

#include "engine/ui/UIDrawList.h"

namespace velmora {

class GameObject;
struct UIDrawContext;

class UIDrawListBuilder {
 public:
  static void Build(UIDrawList& out);

 private:
  static void Visit(const GameObject* g, UIDrawContext ctx);
};

}  // namespace velmora
