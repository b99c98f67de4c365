// An entry of a list on the hero page: a button that tells the page which
// code was pressed and then shows itself selected. Selected, the entry takes
// its front sprite and colour, its first child (the sale badge) goes to the
// lit layer and a turning component on its second child starts; not
// selected, the origin look, the night layer, and the turning stops at its
// rest pose.
#pragma once

#include <string>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/TypeRegistry.h"
#include "engine/ui/Sprite.h"

namespace velmora {

class ChangeImageClick : public Component {
 public:
  std::string codeObject;
  Ref<Sprite> spriteFrontButton;
  Color colorFontButton = Color::white();
  Ref<Sprite> spriteOriginButton;
  Color colorOriginButton = Color::white();

  static void Reflect(TypeBuilder<ChangeImageClick>& t) {
    t.Field<&ChangeImageClick::codeObject>("codeObject");
    t.Field<&ChangeImageClick::spriteFrontButton>("spriteFrontButton");
    t.Field<&ChangeImageClick::colorFontButton>("colorFontButton");
    t.Field<&ChangeImageClick::spriteOriginButton>("spriteOriginButton");
    t.Field<&ChangeImageClick::colorOriginButton>("colorOriginButton");
    t.Method<&ChangeImageClick::ButtonClick>("ButtonClick");
    t.Method<&ChangeImageClick::ShowSelected>("ShowSelected");
    t.Method<&ChangeImageClick::ShowNotSelected>("ShowNotSelected");
  }

  // Sends nameFunction with this entry's code to the hero page, then shows
  // this entry selected.
  void ButtonClick(const std::string& nameFunction);
  void ShowSelected();
  void ShowNotSelected();

 private:
  void ShowLook(bool selected);
};

}  // namespace velmora
