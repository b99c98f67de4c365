// One row of the language list: a click hands its language to the list box.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/TypeRegistry.h"

namespace velmora {

class ButtonLanguage : public Component {
 public:
  int indexLang = 0;
  Ref<GameObject> listLanguageBox;

  static void Reflect(TypeBuilder<ButtonLanguage>& t) {
    t.Field<&ButtonLanguage::indexLang>("indexLang");
    t.Field<&ButtonLanguage::listLanguageBox>("listLanguageBox");
    t.Method<&ButtonLanguage::ClickButton>("ClickButton");
  }

  void ClickButton();
};

}  // namespace velmora
