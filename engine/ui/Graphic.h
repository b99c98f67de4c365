// Base of everything drawn on a canvas: a colour and whether it catches
// the pointer. Subclasses add themselves to the draw list.
//
// A graphic is also tinted by the Selectable it belongs to (pressed,
// disabled...); the tint multiplies the colour when drawn and is separate
// from it, so code that sets the colour (a disabled look, a blink) and the
// tint of a button's state do not overwrite each other.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/ui/UIDrawContext.h"

namespace velmora {

class RectTransform;

class Graphic : public Component {
 public:
  Color color = Color::white();
  bool raycastTarget = true;

  static void Reflect(TypeBuilder<Graphic>& t);

  RectTransform* rectTransform() const;
  Color tint() const { return tint_; }
  void SetTint(Color c) { tint_ = c; }
  // Colour as drawn.
  Color finalColor() const { return MultiplyColor(color, tint_); }

  // Whether the pointer at this screen point is on the graphic.
  virtual bool Raycast(Vector2 screenPoint) const;
  // Adds the graphic's quads or text to the draw list.
  virtual void Populate(UIDrawContext& ctx) const = 0;

  void Awake() override;
  void ResetForReuse() override { tint_ = Color::white(); }

 private:
  Color tint_ = Color::white();
};

}  // namespace velmora
