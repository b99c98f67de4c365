// The language list box, opened from the settings box: one row per
// supported language, each showing its flag and its own name in its own
// script. Choosing a row switches the whole interface at once and saves it.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/TypeRegistry.h"

namespace velmora {

class Text;

class MessageListLanguage : public Component {
 public:
  Ref<GameObject> settingBox;
  Ref<GameObject> pauseBox;
  Ref<GameObject> contentList;  // parent of the rows; its child "Item" is the row template
  Ref<Text> textTitle;
  // Row plates: the language in use stands out from the others.
  Color colorRowNormal{0.184f, 0.365f, 0.561f, 1}, colorRowChosen{0.22f, 0.757f, 0.447f, 1};

  static void Reflect(TypeBuilder<MessageListLanguage>& t);
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

  void StartShowMessage();
  void ChangeLanguage(int indexLang);
  void CloseListLanguage();
};

}  // namespace velmora
