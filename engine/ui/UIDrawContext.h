// What a graphic needs while it adds itself to the draw list: the list and
// the clip rectangle of the masks above it.
#pragma once

#include <string_view>

#include "engine/ui/UIDrawList.h"

namespace velmora {

class Transform;

struct UIDrawContext {
  UIDrawList* list = nullptr;
  bool clipped = false;
  UIRect clip;  // screen pixels

  // Adds the rect (in the space of t) as a quad; nothing when it lies
  // entirely outside the clip. Returns the quad or nullptr.
  UIQuad* AddQuad(const Transform* t, const UIRect& local, Vector2 uvMin, Vector2 uvMax, Color color,
                  uint64_t objectId);
  // Appends text to the list's characters; returns its offset.
  uint32_t AddChars(std::string_view s);
  bool Visible(const UIRect& screenBounds) const { return !clipped || clip.Overlaps(screenBounds); }
};

inline Color MultiplyColor(Color a, Color b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

}  // namespace velmora
