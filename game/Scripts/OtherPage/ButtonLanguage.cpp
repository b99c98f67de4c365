/*
 * Forwards a click to the list box as a ChangeLanguage message carrying indexLang; without a box
 * nothing is sent.
 */
#include "game/Scripts/OtherPage/ButtonLanguage.h"

#include "engine/core/GameObject.h"

namespace velmora {

void ButtonLanguage::ClickButton() {
  if (GameObject* box = listLanguageBox.Get()) box->SendMessage("ChangeLanguage", indexLang);
}

}  // namespace velmora
