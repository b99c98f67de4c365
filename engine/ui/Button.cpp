/*
 * Counts a click and runs the onClick calls, but only while the button is interactable.
 */
#include "engine/ui/Button.h"

namespace velmora {

void Button::Reflect(TypeBuilder<Button>& t) {
  t.Field<&Button::onClick>("onClick");
  t.Method<&Button::Press>("OnPointerClick");
  t.Method<&Button::Press>("Press");
}

void Button::Press() {
  if (!IsInteractable()) return;
  ++clickCount_;
  InvokeCalls(onClick);
}

}  // namespace velmora
