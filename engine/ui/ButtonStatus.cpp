/*
 * Switches a button between its usable and unusable look. Enable and Disable both run through
 * Apply, which writes the flag and the colours afresh on each call and remembers nothing, so a
 * colour set elsewhere stays until the next call.
 */
#include "engine/ui/ButtonStatus.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Selectable.h"

namespace velmora {

void ButtonStatus::Reflect(TypeBuilder<ButtonStatus>& t) {
  t.Field<&ButtonStatus::myBackground>("myBackground");
  t.Field<&ButtonStatus::myText>("myText");
  t.Field<&ButtonStatus::myIcon>("myIcon");
  t.Field<&ButtonStatus::enableColorBackground>("enableColorBackground");
  t.Field<&ButtonStatus::disableColorBackground>("disableColorBackground");
  t.Field<&ButtonStatus::enableColorText>("enableColorText");
  t.Field<&ButtonStatus::disableColorText>("disableColorText");
  t.Method<&ButtonStatus::Enable>("Enable");
  t.Method<&ButtonStatus::Disable>("Disable");
}

// A missing Selectable or an unset reference is skipped, and the remaining parts are still
// updated.
void ButtonStatus::Apply(bool on) {
  if (Selectable* s = GetComponent<Selectable>()) s->interactable = on;
  if (Image* bg = myBackground.Get()) bg->color = on ? enableColorBackground : disableColorBackground;
  Color textColor = on ? enableColorText : disableColorText;
  if (Text* t = myText.Get()) t->color = textColor;
  if (Image* icon = myIcon.Get()) icon->color = textColor;
}

void ButtonStatus::Enable() { Apply(true); }
void ButtonStatus::Disable() { Apply(false); }

}  // namespace velmora
